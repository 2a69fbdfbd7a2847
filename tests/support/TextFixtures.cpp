/*
 * Helpers that alter fixture text and read whole files for the tests.
 */
#include "TextFixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  // ADD_FAILURE does not end the test: the caller gets the text back unchanged.
  if (at == std::string::npos)
    ADD_FAILURE() << "no '" << from << "' in the fixture";
  else
    text.replace(at, from.size(), to);
  return text;
}

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
