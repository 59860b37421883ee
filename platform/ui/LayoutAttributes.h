#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/View.h"

namespace orvella {

// Makers of the entries of a view class's attribute table. Each parses the attribute's text and
// hands the value to set, or returns the fault the layout reader reports; T is the class whose
// table holds the entry, so the view it is given is a T.

template <typename T, typename Set>
AttributeSetter textAttribute(Set set) {
  return [set](View& view, const std::string& value) {
    set(static_cast<T&>(view), value);
    return std::string();
  };
}

// "a,b,..." with count numbers, handed over as a std::array.
template <typename T, size_t count, typename Set>
AttributeSetter numbersAttribute(std::string fault, Set set) {
  return [fault = std::move(fault), set](View& view, const std::string& value) {
    std::array<double, count> numbers{};
    if (!parseNumbers(value, numbers.data(), count)) return fault;
    set(static_cast<T&>(view), numbers);
    return std::string();
  };
}

template <typename T, typename Set>
AttributeSetter numberAttribute(std::string fault, Set set) {
  return numbersAttribute<T, 1>(
      std::move(fault), [set](T& view, const std::array<double, 1>& n) { set(view, n[0]); });
}

// A number that may not be negative (counts, heights).
template <typename T, typename Set>
AttributeSetter sizeAttribute(std::string fault, Set set) {
  return [fault = std::move(fault), set](View& view, const std::string& value) {
    double n = 0;
    if (!parseNumbers(value, &n, 1) || n < 0) return fault;
    set(static_cast<T&>(view), n);
    return std::string();
  };
}

template <typename T, typename Set>
AttributeSetter colourAttribute(Set set) {
  return [set](View& view, const std::string& value) {
    Color colour;
    if (!Color::parse(value, colour)) return "bad colour '" + value + "'";
    set(static_cast<T&>(view), colour);
    return std::string();
  };
}

// A value read by parse, which tells whether the text held one.
template <typename T, typename Value, typename Set>
AttributeSetter parsedAttribute(bool (*parse)(const std::string&, Value&), std::string fault,
                                Set set) {
  return [parse, fault = std::move(fault), set](View& view, const std::string& value) {
    Value parsed{};
    if (!parse(value, parsed)) return fault;
    set(static_cast<T&>(view), parsed);
    return std::string();
  };
}

template <typename T, typename Set>
AttributeSetter fontAttribute(Set set) {
  return parsedAttribute<T, Font>(Font::parse, "font needs family:size", set);
}

template <typename T, typename Set>
AttributeSetter flagAttribute(std::string fault, Set set) {
  return parsedAttribute<T, bool>(parseBool, std::move(fault), set);
}

// One of a few words, each standing for a value.
template <typename T, typename Value, typename Set>
AttributeSetter choiceAttribute(std::initializer_list<std::pair<const char*, Value>> words,
                                std::string fault, Set set) {
  return [words = std::vector(words), fault = std::move(fault), set](View& view,
                                                                     const std::string& value) {
    for (const auto& [word, meaning] : words) {
      if (value != word) continue;
      set(static_cast<T&>(view), meaning);
      return std::string();
    }
    return fault;
  };
}

// A class's own attributes over those of its base class; its own win where a key is in both.
AttributeTable extendAttributes(const AttributeTable& base, AttributeTable own);

}  // namespace orvella
