/*
 * Holds a buffer's right margin column, 80 until set; the setter leaves range checks to its
 * caller.
 */
#pragma once

#include <cstdint>

namespace host {

class BufferOptions {
public:
  static constexpr std::int32_t kDefaultRightMargin = 80;

  std::int32_t GetRightMargin() const { return FRightMargin; }
  void SetRightMargin(std::int32_t column) { FRightMargin = column; }

private:
  std::int32_t FRightMargin = kDefaultRightMargin;
};

} // namespace host
