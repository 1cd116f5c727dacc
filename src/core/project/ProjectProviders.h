#pragma once
// Answers the shared helpers' questions about the open project (channel
// count, subsystem aliases, sensors and their assignment) from the open
// project document. Without an open project they give the neutral answers.
// Also reads for the layers below which data files another project file
// of a folder reads (SetProjectDataFilesReader).

class CHookInstallations;

// Installs the providers of the open project (once at start-up); with
// installed, what was there before comes back when those go.
void InstallOpenProjectProviders(CHookInstallations* installed = nullptr);
