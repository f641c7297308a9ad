// Str255: the toolbox's text type. At most 255 bytes of any value (0 included);
// construction, assignment and joining cut at 255 without notice, so every routine
// built on it keeps the length rule by construction.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace toolbox {

class Str255 {
 public:
  static constexpr std::size_t kMaxLength = 255;

  Str255() = default;
  Str255(std::string_view text) { Assign(text); }     // NOLINT: implicit by design
  Str255(const char* text) : Str255(std::string_view(text)) {}  // NOLINT
  Str255(const std::string& text) : Str255(std::string_view(text)) {}  // NOLINT

  std::size_t length() const { return length_; }
  bool empty() const { return length_ == 0; }

  // 1-based, as the algorithms count; position must lie in 1..length().
  uint8_t operator[](std::size_t position) const { return static_cast<uint8_t>(bytes_[position - 1]); }
  void Set(std::size_t position, uint8_t value) { bytes_[position - 1] = static_cast<char>(value); }

  std::string_view view() const { return std::string_view(bytes_.data(), length_); }
  std::string str() const { return std::string(view()); }

  // Appends, cutting at 255.
  Str255& operator+=(std::string_view tail) {
    const std::size_t n = std::min(tail.size(), kMaxLength - length_);
    std::copy_n(tail.data(), n, bytes_.data() + length_);
    length_ += n;
    return *this;
  }
  Str255& operator+=(const Str255& tail) { return *this += tail.view(); }
  Str255& operator+=(const char* tail) { return *this += std::string_view(tail); }
  Str255& operator+=(const std::string& tail) { return *this += std::string_view(tail); }
  Str255& operator+=(char c) { return *this += std::string_view(&c, 1); }

  // Removes `count` characters from 1-based `position` on; the rest moves up.
  void Delete(std::size_t position, std::size_t count) {
    if (position < 1 || position > length_) return;
    count = std::min(count, length_ - position + 1);
    std::copy(bytes_.begin() + position - 1 + count, bytes_.begin() + length_, bytes_.begin() + position - 1);
    length_ -= count;
  }

  // Shortens to `new_length` when longer.
  void Truncate(std::size_t new_length) { length_ = std::min(length_, new_length); }

  friend Str255 operator+(Str255 head, std::string_view tail) { return head += tail; }
  friend Str255 operator+(Str255 head, const Str255& tail) { return head += tail.view(); }
  friend Str255 operator+(Str255 head, const char* tail) { return head += std::string_view(tail); }
  friend Str255 operator+(std::string_view head, const Str255& tail) { return Str255(head) += tail.view(); }
  friend Str255 operator+(const char* head, const Str255& tail) { return Str255(head) += tail.view(); }

  friend bool operator==(const Str255& a, const Str255& b) { return a.view() == b.view(); }
  friend bool operator==(const Str255& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const Str255& a, const char* b) { return a.view() == std::string_view(b); }
  friend bool operator==(const Str255& a, const std::string& b) { return a.view() == b; }

  // For test messages and diagnostics.
  friend std::ostream& operator<<(std::ostream& out, const Str255& s) { return out.write(s.view().data(), static_cast<std::streamsize>(s.length())); }

 private:
  void Assign(std::string_view text) {
    length_ = std::min(text.size(), kMaxLength);
    std::copy_n(text.data(), length_, bytes_.data());
  }

  std::size_t length_ = 0;
  std::array<char, kMaxLength> bytes_{};
};

}  // namespace toolbox
