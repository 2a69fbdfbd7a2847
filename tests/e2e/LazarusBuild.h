#pragma once

#include "host/ProjectFile.h"

#include <string>
#include <vector>

// fpc's command line for a Lazarus project as its .lpi sets it up: a -Fu for each folder of
// its UnitDir (OtherUnitFiles), -FU its UnitOutputDir, the program into exeFolder, its .lpr.
std::vector<std::string> FpcCommandOf(const host::ProjectFile& project, const std::string& exeFolder);
