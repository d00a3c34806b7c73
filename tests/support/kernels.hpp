// Running the exported codec functions on each kernel in turn.
#pragma once

#include <string>
#include <vector>

#include "rs/dispatch.hpp"

namespace kernels {

// Every kernel this build and this processor can run, the plain routines
// first.
inline std::vector<RsKernel> available() {
  std::vector<RsKernel> found;
  for (RsKernel kernel : kRsKernels) {
    if (rsKernelAvailable(kernel)) found.push_back(kernel);
  }
  return found;
}

// The kernels that stand beside the plain routines.
inline std::vector<RsKernel> fast() {
  std::vector<RsKernel> found = available();
  std::erase(found, RsKernel::Plain);
  return found;
}

inline std::string nameOf(RsKernel kernel) { return rsKernelName(kernel); }

// While it lives, the exported codec calls of this thread run kernel.
class Forced {
 public:
  explicit Forced(RsKernel kernel) { rsForceKernel(kernel); }
  ~Forced() { rsForgetForcedKernel(); }
  Forced(const Forced&) = delete;
  Forced& operator=(const Forced&) = delete;
};

}  // namespace kernels
