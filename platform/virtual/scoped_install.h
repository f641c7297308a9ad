// A stand-in for a platform service, put in place through the service's Install…
// for the object's life. Every seam a test has into the platform works alike: the
// service owns what is installed (InstallConsole, InstallClock, InstallVolume,
// InstallFreeHeap, InstallFileFaults each take the new one and give back the old one),
// and this object puts the old one back when it goes, also when an assertion failed.
// In the library platform_testing (header only).
#pragma once

#include <memory>
#include <utility>

namespace platform {

// `Fake` is installed through `Install`, a function that takes the service's
// std::unique_ptr and gives back the one it held.
template <typename Fake, auto Install>
class ScopedInstall {
 public:
  // A new `Fake` of `args`.
  template <typename... Args>
  explicit ScopedInstall(Args&&... args) : ScopedInstall(std::make_unique<Fake>(std::forward<Args>(args)...)) {}
  // One the test made ready (keys queued, say) before it is put in place.
  explicit ScopedInstall(std::unique_ptr<Fake> fake) : fake_(fake.get()), saved_(Install(std::move(fake))) {}
  ~ScopedInstall() { Install(std::move(saved_)); }
  ScopedInstall(const ScopedInstall&) = delete;
  ScopedInstall& operator=(const ScopedInstall&) = delete;

  // The stand-in, while it is the one in use (a test may put another in place).
  Fake& operator*() const { return *fake_; }
  Fake* operator->() const { return fake_; }

 private:
  Fake* fake_;
  decltype(Install(nullptr)) saved_;
};

}  // namespace platform
