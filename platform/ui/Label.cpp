/*
 * Makes labels ignore touches and defines the layout attributes they add to View's. The table is
 * built on the first call and shared by all labels; its setters write straight into the label's
 * fields.
 */
#include "platform/ui/Label.h"

#include "platform/foundation/StringTable.h"
#include "platform/ui/LayoutAttributes.h"

namespace orvella {

Label::Label() { setUserInteractionEnabled(false); }
Label::Label(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

// Exact, lower-case words only. On false, alignment is left as it was.
bool parseAlignment(const std::string& value, TextAlignment& alignment) {
  if (value == "left")
    alignment = TextAlignment::Left;
  else if (value == "center")
    alignment = TextAlignment::Center;
  else if (value == "right")
    alignment = TextAlignment::Right;
  else
    return false;
  return true;
}

const AttributeTable& Label::layoutAttributes() const {
  // "text" and "key" both write m_text, so the one applied last wins. "key" stores the localized
  // string found at that moment, not the key itself. "lines" drops any fraction in the cast to
  // int.
  static const AttributeTable table = extendAttributes(
      View::layoutAttributes(),
      {
          {"text",
           textAttribute<Label>([](Label& l, const std::string& text) { l.m_text = text; })},
          {"key", textAttribute<Label>(
                      [](Label& l, const std::string& key) { l.m_text = localized(key); })},
          {"font", fontAttribute<Label>([](Label& l, const Font& font) { l.m_font = font; })},
          {"color", colourAttribute<Label>([](Label& l, const Color& c) { l.m_textColor = c; })},
          {"align", parsedAttribute<Label, TextAlignment>(
                        parseAlignment, "align takes left, center or right",
                        [](Label& l, TextAlignment alignment) { l.m_alignment = alignment; })},
          {"lines",
           sizeAttribute<Label>("lines needs a count",
                                [](Label& l, double n) { l.m_lines = static_cast<int>(n); })},
          {"shrink",
           flagAttribute<Label>("shrink needs 0 or 1", [](Label& l, bool on) { l.m_shrink = on; })},
      });
  return table;
}

}  // namespace orvella
