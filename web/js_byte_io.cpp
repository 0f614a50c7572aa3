#include "web/js_byte_io.hpp"

#include "runtime/run_error.hpp"
#include "web/js_bridge.hpp"

namespace kalvenor::web {

void JsSource::read_exact(std::uint64_t offset, void* destination, std::size_t n) const {
    if (n == 0) return;
    if (offset > size_ || size_ - offset < n || !read_slice(offset, destination, n))
        fail(msg::kStreamReadError);
}

void JsSink::write(const void* data, std::size_t n) {
    if (n > 0) write_chunk(data, n);
}

}  // namespace kalvenor::web
