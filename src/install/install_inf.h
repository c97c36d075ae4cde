// Installing one INF file from the Driver folder under a host's directory.
#pragma once

// Hands baseDir\Driver\<infName> to the platform's INF pre-installation
// service. On failure shows the error box with the platform's code (or, for
// a null or over-long baseDir that no platform call is given, 87 or 206).
// True when the INF was installed.
bool installInf(const char* baseDir, const char* infName);
