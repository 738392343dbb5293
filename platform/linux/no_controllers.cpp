// A build without game controllers: there are none to watch.
#include "linux/controllers.h"

namespace screen::native {

std::unique_ptr<Controllers> make_controllers() { return nullptr; }

}  // namespace screen::native
