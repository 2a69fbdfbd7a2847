/*
 * Reads standard input for exactly "-", otherwise the file so named.
 */
#include "SourceInput.h"

#include "rtl/FileText.h"

namespace tolvane {

std::string ReadSourceBytes(const std::string& operand) {
  return operand == "-" ? rtl::ReadStandardInput() : rtl::ReadFileBytes(operand);
}

} // namespace tolvane
