#pragma once
// The conversion of old multi-vector order results into order multi-vector
// functions, for the shared helpers (UpgradeToOTMultiVecFunctions of
// core/common/ProjectShortcuts.h).

class CHookInstallations;

// Installs the upgrader; with installed, the one before comes back when
// those go (without, it stays installed).
void InstallResultUpgrader(CHookInstallations* installed = nullptr);
