#pragma once

#include <cstddef>
#include <string_view>

namespace velotrak {

// What a recording is, told from its first bytes rather than its name.
enum class ContentKind { gzip, fit, xml, unknown };

// The number of leading bytes that detect_content looks at; fewer are
// enough when the file is shorter.
inline constexpr std::size_t content_head_size = 64;

// gzip: the bytes 1F 8B. FIT: byte 0 the header size (12, 14 or more) and bytes
// 8-11 ".FIT". XML: after an optional byte order mark and white space, a
// '<' (a head of white space alone counts as XML, so that the XML parser
// reports what follows). A UTF-16 byte order mark is XML too.
ContentKind detect_content(std::string_view head);

}  // namespace velotrak
