/*
 * Converts between libplist's node trees and PlistValue, and keeps such values in files. Reading
 * goes from bytes to nodes to fromNode(); writing goes from toNode() to XML to an atomic file
 * write. The root node has one owner, a PlistHolder, and its children are freed with it.
 * readPropertyListOrSetAside() uses the same reading path, but turns a failure into an empty value
 * and moves the file away.
 */
#include "platform/foundation/PropertyList.h"

#include <plist/plist.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/foundation/Documents.h"
#include "platform/foundation/Log.h"

namespace orvella {

namespace {

struct PlistFree {
  void operator()(plist_t node) const { plist_free(node); }
};
using PlistHolder = std::unique_ptr<void, PlistFree>;

// Nesting deeper than this is not something the application writes; refusing it bounds recursion.
constexpr int kMaxDepth = 64;

// The caller owns the returned node. Appending or setting a child hands it to its parent, so only
// the root is ever freed.
plist_t toNode(const PlistValue& value) {
  if (auto* b = value.get<bool>()) return plist_new_bool(*b);
  // Negative numbers pass as their bit pattern: -1 becomes 18446744073709551615, which the cast in
  // fromNode() turns back into -1.
  if (auto* i = value.get<int64_t>()) return plist_new_uint(static_cast<uint64_t>(*i));
  if (auto* d = value.get<double>()) return plist_new_real(*d);
  if (auto* s = value.get<std::string>()) return plist_new_string(s->c_str());
  if (auto* a = value.get<PlistValue::Array>()) {
    plist_t node = plist_new_array();
    for (const auto& item : *a) plist_array_append_item(node, toNode(item));
    return node;
  }
  plist_t node = plist_new_dict();
  // Dict is the only kind left at this point, so get() cannot return null.
  for (const auto& [key, item] : *value.get<PlistValue::Dict>())
    plist_dict_set_item(node, key.c_str(), toNode(item));
  return node;
}

bool fromNode(plist_t node, PlistValue& out, int depth) {
  // The root has depth 0: a value inside 64 containers is still read, one inside 65 makes the
  // whole list fail.
  if (depth > kMaxDepth) return false;
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      out = PlistValue(b != 0);
      return true;
    }
    case PLIST_UINT: {
      uint64_t v = 0;
      plist_get_uint_val(node, &v);
      out = PlistValue(static_cast<int64_t>(v));
      return true;
    }
    case PLIST_REAL: {
      double v = 0;
      plist_get_real_val(node, &v);
      out = PlistValue(v);
      return true;
    }
    case PLIST_STRING: {
      // The length-aware getter: the copying one aborts on a string holding U+0000, which a
      // binary list can carry. Such a string is no text of ours.
      uint64_t length = 0;
      const char* s = plist_get_string_ptr(node, &length);
      // The text belongs to the node, so it is copied below and not freed here.
      if (!s || memchr(s, '\0', length)) return false;
      out = PlistValue(std::string(s, length));
      return true;
    }
    case PLIST_ARRAY: {
      // The iterator, not the index: fetching item i walks the list from its start, which made
      // a long array quadratic to read.
      PlistValue::Array items;
      items.reserve(plist_array_get_size(node));
      plist_array_iter it = nullptr;
      plist_array_new_iter(node, &it);
      bool ok = true;
      for (;;) {
        plist_t item = nullptr;
        plist_array_next_item(node, it, &item);
        if (!item) break;
        PlistValue value;
        ok = fromNode(item, value, depth + 1);
        if (!ok) break;
        items.push_back(std::move(value));
      }
      free(it);
      // Set even after a failure, with the items read so far; only the return value tells whether
      // out is complete.
      out = PlistValue(std::move(items));
      return ok;
    }
    case PLIST_DICT: {
      PlistValue::Dict items;
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      bool ok = true;
      for (;;) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, it, &key, &item);
        if (!item) break;
        PlistValue value;
        // After a failure the loop still walks the remaining entries, without converting them, and
        // frees each key, which libplist allocates for the caller.
        ok = ok && fromNode(item, value, depth + 1);
        items[key ? key : ""] = std::move(value);
        free(key);
      }
      free(it);
      out = PlistValue(std::move(items));
      return ok;
    }
    // Dates, raw data and other kinds have no PlistValue counterpart; a single one refuses the
    // whole list.
    default:
      return false;
  }
}

}  // namespace

bool readPropertyList(const std::string& path, PlistValue& value) {
  std::string bytes;
  return readFile(path, bytes) && parsePropertyList(bytes, value);
}

bool parsePropertyList(const std::string& bytes, PlistValue& value) {
  // libplist takes a 32-bit length, so a larger size would be cut short by the cast below.
  if (bytes.empty() || bytes.size() > UINT32_MAX) return false;
  plist_t node = nullptr;
  plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &node);
  if (!node) return false;
  PlistHolder holder(node);
  return fromNode(node, value, 0);
}

PlistLoad readPropertyListOrSetAside(const std::string& path, size_t maxBytes, PlistValue& value,
                                     const std::function<bool(const PlistValue&)>& usable) {
  struct stat st {};
  // lstat() does not follow links: a link whose target is gone is not Absent, but fails the stat()
  // below and is set aside.
  if (lstat(path.c_str(), &st) != 0 && errno == ENOENT) return PlistLoad::Absent;
  const bool fits = stat(path.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_size) <= maxBytes;
  // The order matters: the size is checked before the file is read, and usable sees only a list
  // that was read completely.
  if (fits && readPropertyList(path, value) && usable(value)) return PlistLoad::Read;
  // A failed read or a refused list may have left content in value; the defaults need it empty.
  value = PlistValue();
  std::string aside = setFileAside(path);
  if (aside.empty()) {
    log("%s cannot be read and could not be set aside; defaults are used", path.c_str());
  } else {
    log("%s cannot be read: set aside as %s; defaults are used", path.c_str(), aside.c_str());
  }
  return PlistLoad::SetAside;
}

bool writePropertyList(const std::string& path, const PlistValue& value) {
  PlistHolder node(toNode(value));
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(node.get(), &xml, &length);
  if (!xml) return false;
  std::string bytes(xml, length);
  // libplist allocated the text, so it is freed here once copied; the holder frees the nodes on
  // either return.
  free(xml);
  return writeFileAtomically(path, bytes);
}

}  // namespace orvella
