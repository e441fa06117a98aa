#include "console/key_decoder.h"
// STUB
namespace velotrak {
void KeyDecoder::feed(std::string_view bytes, std::vector<Key>& out) { for (unsigned char c : bytes) out.push_back(Key::character(c)); }
void KeyDecoder::timeout(std::vector<Key>&) { pending_.clear(); }
}  // namespace velotrak
