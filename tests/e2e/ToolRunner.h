#pragma once

#include <string>
#include <vector>

struct ToolResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the command-line tool with the arguments and collects what it prints.
ToolResult RunTool(const std::vector<std::string>& args);

// A file with these bytes in a fresh temporary folder; removed with the folder at exit.
std::string WriteTempFile(const std::string& name, const std::string& bytes);
