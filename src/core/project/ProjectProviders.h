#pragma once
// Answers the shared helpers' questions about the open project (channel
// count, subsystem aliases, sensors and their assignment) from the open
// project document. Without an open project they give the neutral answers.

// Installs the providers of the open project (once at start-up).
void InstallOpenProjectProviders();
// Removes them again.
void RemoveOpenProjectProviders();
