/*
 * Renders a window or a single view with its subviews into an RGBA picture, one pixel to a point,
 * and can save a picture as PNG. The Renderer functions lay the tree out, make a Canvas and let a
 * TreeDrawer walk the views recursively: background, supplied frame, the content proper to the
 * view's class, children, then border. For a window the status bar and the keyboard follow on top,
 * and a turned screen is the finished upright picture rotated. All drawing shares one Cairo
 * context, so helpers that change its transform, clip or group must put it back before they
 * return.
 */
#include "platform/render/Renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <ctime>

#include "platform/render/KeyboardLayout.h"
#include "platform/render/Painter.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarItemButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

namespace orvella {

namespace {

constexpr double kStatusBarHeight = 20;
const Color kBlue = Color::fromRGB255(0, 122, 255);
const Color kSeparator = Color::fromRGB255(224, 224, 224);

Color mix(const Color& a, const Color& b, double t) {
  return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t,
          a.blue + (b.blue - a.blue) * t, a.alpha + (b.alpha - a.alpha) * t};
}

TextStyle centred(const Font& font, const Color& color) {
  TextStyle style;
  style.font = font;
  style.color = color;
  style.alignment = TextAlignment::Center;
  return style;
}

// Draws a view tree on a borrowed context. m_paint wraps the same context, so direct Cairo calls
// and painter calls can be mixed and see the same transform and clip.
class TreeDrawer {
 public:
  explicit TreeDrawer(cairo_t* cr) : m_cr(cr), m_paint(cr) {}

  // On entry the context's origin is that of the parent's content; it is moved so that the view's
  // own top left corner is 0,0 while the view is painted, and restored at the end.
  void draw(View& view) {
    // The whole subtree is left out, whatever the children's own settings are.
    if (view.isHidden() || view.alpha() < 0.01) return;
    const Transform& t = view.transform();
    const double scale = t.scale > 0 ? t.scale : 1;
    const Rect frame = view.frame();
    // The frame is the size after scaling, so the content is laid out in the unscaled size: a 200
    // by 100 frame at scale 2 gives a local area of 100 by 50. Moving to the centre, scaling by 2
    // and moving back by 50, 25 makes it cover the frame again.
    const Rect local{0, 0, frame.width() / scale, frame.height() / scale};
    cairo_save(m_cr);
    cairo_translate(m_cr, frame.x() + t.translation.x, frame.y() + t.translation.y);
    if (t.rotationDegrees != 0 || scale != 1) {
      // About the centre, as a layer's transform turns it.
      cairo_translate(m_cr, frame.width() / 2, frame.height() / 2);
      cairo_rotate(m_cr, t.rotationDegrees * M_PI / 180);
      cairo_scale(m_cr, scale, scale);
      cairo_translate(m_cr, -local.width() / 2, -local.height() / 2);
    }
    const bool translucent = view.alpha() < 1;
    // The view and its children are composed at full strength first and faded once as a whole;
    // fading each separately would let covered parts show through.
    if (translucent) cairo_push_group(m_cr);
    if (view.clipsToBounds()) {
      m_paint.roundedRectPath(local, view.cornerRadius());
      // With a translucent view this clip lies inside the group and ends when the group is popped;
      // otherwise the final restore removes it.
      cairo_clip(m_cr);
    }
    m_paint.fill(local, view.backgroundColor(), view.cornerRadius());
    if (const auto& provider = view.contentProvider())
      if (ImagePtr frameImage = provider()) m_paint.image(*frameImage, local);
    paintContent(view, local);

    cairo_save(m_cr);
    // Children's frames are in the view's bounds coordinates, so a scrolled view shifts them: with
    // a bounds origin of 0,50 a child at y 60 appears at 10. Background, content and border stay
    // put.
    const Point origin = view.bounds().origin;
    cairo_translate(m_cr, -origin.x, -origin.y);
    for (const ViewPtr& child : view.subviews()) {
      // An alert dims everything its parent has drawn so far, which includes the siblings before
      // it. The shade starts at the bounds origin to cover the visible area even when the parent
      // is scrolled.
      if (dynamic_cast<AlertView*>(child.get()) && !child->isHidden())
        m_paint.fill({origin, local.size}, {0, 0, 0, 0.4});
      draw(*child);
    }
    // Still inside the shifted coordinates, because the overlay uses the cells' frames as they
    // are.
    if (auto* table = dynamic_cast<TableView*>(&view)) paintTableOverlay(*table);
    cairo_restore(m_cr);

    // Drawn after the children so that they cannot cover the border, and outside the scroll shift
    // so that it does not move with them.
    m_paint.stroke(local, view.borderColor(), view.borderWidth(), view.cornerRadius());
    if (translucent) {
      cairo_pop_group_to_source(m_cr);
      cairo_paint_with_alpha(m_cr, view.alpha());
    }
    cairo_restore(m_cr);
  }

  // view drawn with its frame's origin moved to at.
  void drawAt(View& view, Point at) {
    cairo_save(m_cr);
    // draw adds the frame's origin itself, so it is taken off here: a view at 30,40 drawn at 0,0
    // is first moved by -30,-40. A translation in the view's transform still counts.
    cairo_translate(m_cr, at.x - view.frame().x(), at.y - view.frame().y());
    draw(view);
    cairo_restore(m_cr);
  }

  void statusBar(double width) {
    const Rect strip{0, 0, width, kStatusBarHeight};
    const bool light = Application::shared().statusBarStyle() != StatusBarStyle::Default;
    Color ink = light ? Color::white() : Color::black();
    if (light)
      m_paint.fill(strip, Color::black());
    else
      m_paint.verticalGradient(strip, Color::fromRGB255(238, 238, 238),
                               Color::fromRGB255(190, 190, 190));
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The clock needs six bytes, five characters and the terminator.
    char clock[8];
    std::strftime(clock, sizeof clock, "%H:%M", &local);
    m_paint.text(clock, strip, centred(Font::boldSystem(12), ink));
    TextStyle carrier;
    carrier.font = Font::system(12);
    carrier.color = ink;
    m_paint.text("Orvella", {6, 0, 80, kStatusBarHeight}, carrier);
    const Rect battery{width - 32, 6, 22, 9};
    m_paint.stroke(battery, ink, 1, 2);
    m_paint.fill({battery.x() + 2, battery.y() + 2, 14, battery.height() - 4}, ink);
    m_paint.fill({battery.maxX(), battery.y() + 2.5, 2, 4}, ink);
  }

  void keyboard() {
    Keyboard& keyboard = Keyboard::shared();
    const Rect frame = keyboard.frame();
    m_paint.verticalGradient(frame, Color::fromRGB255(210, 213, 219),
                             Color::fromRGB255(180, 184, 191));
    // The keys come from the same function that serves hit testing, so what is drawn and what is
    // pressed cannot drift apart.
    for (const Key& key : keyboardKeys(frame, keyboard.type())) {
      const bool special = key.kind != Key::Kind::Character;
      // A copy of the key one point lower, drawn first, leaves a thin dark edge showing under the
      // key.
      m_paint.fill(key.frame.offsetBy(0, 1), Color::fromRGB255(136, 138, 142), 5);
      m_paint.fill(key.frame, special ? Color::fromRGB255(172, 179, 188) : Color::white(), 5);
      m_paint.text(key.label, key.frame,
                   centred(special ? Font::system(13) : Font::system(18), Color::black()));
    }
  }

 private:
  // The first matching class wins. A class derived from another one in this chain must therefore
  // be tested before its base, or the base's branch would take it. A view that matches none shows
  // only its background, supplied frame, children and border.
  void paintContent(View& view, const Rect& r) {
    if (auto* cell = dynamic_cast<TableViewCell*>(&view))
      paintCell(*cell, r);
    else if (auto* field = dynamic_cast<TextField*>(&view))
      paintTextField(*field, r);
    else if (auto* item = dynamic_cast<BarItemButton*>(&view))
      paintBarItemButton(*item, r);
    else if (auto* button = dynamic_cast<Button*>(&view))
      paintButton(*button, r);
    else if (auto* label = dynamic_cast<Label*>(&view))
      paintLabel(*label, r);
    else if (auto* image = dynamic_cast<ImageView*>(&view))
      paintImageView(*image, r);
    else if (auto* bar = dynamic_cast<NavigationBar*>(&view))
      paintNavigationBar(*bar, r);
    else if (auto* toolbar = dynamic_cast<Toolbar*>(&view))
      paintToolbar(*toolbar, r);
    else if (auto* tabs = dynamic_cast<TabBar*>(&view))
      paintTabBar(*tabs, r);
    else if (auto* alert = dynamic_cast<AlertView*>(&view))
      paintAlert(*alert, r);
    else if (auto* toggle = dynamic_cast<Switch*>(&view))
      paintSwitch(*toggle, r);
    else if (auto* slider = dynamic_cast<Slider*>(&view))
      paintSlider(*slider, r);
    else if (auto* segments = dynamic_cast<SegmentedControl*>(&view))
      paintSegments(*segments, r);
    else if (auto* spinner = dynamic_cast<ActivityIndicator*>(&view))
      paintSpinner(*spinner, r);
  }

  // Text in a highlighted row turns white, as the selection colour would swallow it.
  static bool inSelectedCell(const View& view) {
    // The nearest enclosing cell alone decides, even if it is not selected; a label outside any
    // cell counts as not selected.
    for (const View* v = view.superview(); v; v = v->superview())
      if (auto* cell = dynamic_cast<const TableViewCell*>(v))
        return cell->isSelected() && cell->selectionStyle() != CellSelectionStyle::None;
    return false;
  }

  void paintLabel(const Label& label, const Rect& r) {
    TextStyle style;
    style.font = label.font();
    style.color = inSelectedCell(label) ? Color::white() : label.textColor();
    style.alignment = label.alignment();
    style.lines = label.numberOfLines();
    style.lineBreak = label.lineBreak();
    style.shrinkToFit = label.adjustsFontSizeToFitWidth();
    m_paint.text(label.text(), r, style);
  }

  void paintImageView(const ImageView& view, const Rect& r) {
    // A picture object takes precedence over a name. If the name finds nothing, nothing is drawn.
    if (view.image())
      m_paint.image(*view.image(), r, view.contentMode());
    else
      m_paint.imageNamed(view.imageName(), r, view.contentMode());
  }

  // Paints from back to front: the rounded button's own shape, the background picture, the picture
  // and title, then the shade for a pressed button.
  void paintButton(const Button& button, const Rect& r) {
    const ControlState state = button.state();
    const bool highlighted = state == ControlState::Highlighted;
    const bool inAlert = dynamic_cast<AlertView*>(button.superview()) != nullptr;
    Color title = button.titleColor(state);
    // A disabled button is collected in a group and painted at 45 percent at the end. The pop
    // below depends on the same condition, so there must be no early return in between.
    if (!button.isEnabled()) cairo_push_group(m_cr);
    if (button.buttonType() == ButtonType::RoundedRect) {
      if (inAlert) {
        m_paint.fill(r, Color::white(highlighted ? 0.5 : 0.2), 6);
        m_paint.stroke(r, Color::white(0.6), 1, 6);
      } else {
        if (highlighted)
          m_paint.verticalGradient(r, Color::fromRGB255(5, 140, 245), Color::fromRGB255(1, 93, 230),
                                   8);
        else
          m_paint.fill(r, Color::white(), 8);
        m_paint.stroke(r, Color::fromRGB255(160, 160, 160), 1, 8);
        // A white title on a white button would vanish: the rounded kind's own colour instead.
        if (!highlighted && title == Color::white()) title = Color::fromRGB255(50, 79, 133);
      }
    }
    const bool hasBackground =
        m_paint.imageNamed(button.backgroundImage(state), r, ContentMode::ScaleToFill);
    ImagePtr picture = button.image(state).empty() ? nullptr : Image::named(button.image(state));
    const std::string text = button.title(state);
    TextStyle style = centred(button.titleFont(), title);
    style.shrinkToFit = button.titleShrinksToFit();
    // Capped at the button's width, so that an overlong title does not push the pair far off to
    // the left; text() shortens or shrinks the rest.
    const double textWidth =
        text.empty() ? 0 : std::min(r.width(), m_paint.measure(text, style.font).width);
    Rect imageBox;
    if (picture) {
      // Natural size, shrunk to fit; beside the title when there is one, the pair centred.
      double s = std::min({1.0, r.width() / picture->width(), r.height() / picture->height()});
      Size size{picture->width() * s, picture->height() * s};
      double left = r.x() + (r.width() - size.width - textWidth) / 2;
      imageBox = {left, r.y() + (r.height() - size.height) / 2, size.width, size.height};
      m_paint.image(*picture, imageBox);
    }
    if (!text.empty()) {
      Rect box = picture ? Rect{imageBox.maxX(), r.y(), std::max(0.0, r.maxX() - imageBox.maxX()),
                                r.height()}
                         : r;
      // The title's box runs on to the button's right edge, so centring it there would pull it
      // away from the picture.
      if (picture) style.alignment = TextAlignment::Left;
      m_paint.text(text, box, style);
    }
    // Pictures darken while pressed when there is no pressed picture of their own.
    if (highlighted && button.buttonType() == ButtonType::Custom && (picture || hasBackground) &&
        button.image(ControlState::Highlighted) == button.image(ControlState::Normal) &&
        button.backgroundImage(ControlState::Highlighted) ==
            button.backgroundImage(ControlState::Normal))
      m_paint.fill(r, {0, 0, 0, 0.3}, button.cornerRadius());
    if (!button.isEnabled()) {
      cairo_pop_group_to_source(m_cr);
      cairo_paint_with_alpha(m_cr, 0.45);
    }
  }

  void paintTextField(const TextField& field, const Rect& r) {
    // Only a field without a background of its own gets the standard white box and outline; any
    // other background has already been filled by draw.
    if (field.backgroundColor().alpha <= 0) {
      m_paint.fill(r, Color::white(), 6);
      m_paint.stroke(r, Color::fromRGB255(170, 170, 170), 1, 6);
    }
    const Rect box = field.textRect();
    TextStyle style;
    style.font = field.font();
    style.alignment = field.alignment();
    // The field scrolls instead of shortening its text, so an overlong text is cut at the edge
    // without an ellipsis.
    style.lineBreak = LineBreak::Clip;
    const std::string shown = field.displayText();
    if (shown.empty()) {
      style.color = Color::fromRGB255(180, 180, 180);
      m_paint.text(field.placeholder(), box, style);
    } else {
      style.color = field.textColor();
      paintScrolledText(shown, box, field.textScroll(), style);
    }
    const Rect caret = field.caretRect();
    // An empty rectangle means that there is no caret to show.
    if (!caret.isEmpty())
      m_paint.line({caret.x() + 1, caret.y()}, {caret.x() + 1, caret.maxY()}, kBlue, caret.width());
  }

  // Text moved left by scroll (its end in view), cut at the box's edges.
  void paintScrolledText(const std::string& text, const Rect& box, double scroll, TextStyle style) {
    // When scrolled, the text's box grows to the left and its right edge stays: x 10, width 100
    // and scroll 30 give x -20 and width 130. The clip to the original box hides what sticks out.
    // Alignment must be left, as any other would place the text within the widened box and undo
    // the scroll.
    if (scroll <= 0) return m_paint.text(text, box, style);
    cairo_save(m_cr);
    cairo_rectangle(m_cr, box.x(), box.y(), box.width(), box.height());
    cairo_clip(m_cr);
    style.alignment = TextAlignment::Left;
    m_paint.text(text, {box.x() - scroll, box.y(), box.width() + scroll, box.height()}, style);
    cairo_restore(m_cr);
  }

  // The colour a bar and its item buttons are drawn in.
  static Color barTint(const View* bar) {
    // A null bar is allowed: both casts then give null and the last colour is used, as for a
    // superview that is neither kind of bar.
    if (auto* navigation = dynamic_cast<const NavigationBar*>(bar))
      return navigation->barStyle() != BarStyle::Default ? Color::fromRGB255(30, 30, 30)
                                                         : navigation->tintColor();
    if (auto* toolbar = dynamic_cast<const Toolbar*>(bar))
      return toolbar->barStyle() != BarStyle::Default ? Color::fromRGB255(30, 30, 30)
                                                      : Color::fromRGB255(110, 130, 160);
    return Color::fromRGB255(0, 78, 147);
  }

  void paintBarItemButton(const BarItemButton& button, const Rect& box) {
    const Color tint = barTint(button.superview());
    const bool pressed = button.state() == ControlState::Highlighted;
    // Pressing drops the highlight and deepens the shade: a tint channel of 0.5 runs from 0.6 to
    // 0.425 normally and from 0.5 to 0.325 when pressed.
    const Color top = mix(tint, Color::white(), pressed ? 0 : 0.2),
                bottom = mix(tint, Color::black(), pressed ? 0.35 : 0.15);
    const bool back = button.kind() == BarItemButton::Kind::Back;
    if (!button.isEnabled()) cairo_push_group(m_cr);
    if (back) {
      // The back control's left edge points.
      const double notch = box.height() / 2 - 2;
      cairo_move_to(m_cr, box.x(), box.y() + box.height() / 2);
      cairo_line_to(m_cr, box.x() + notch, box.y());
      cairo_line_to(m_cr, box.maxX() - 4, box.y());
      cairo_arc(m_cr, box.maxX() - 4, box.y() + 4, 4, -M_PI / 2, 0);
      cairo_arc(m_cr, box.maxX() - 4, box.maxY() - 4, 4, 0, M_PI / 2);
      cairo_line_to(m_cr, box.x() + notch, box.maxY());
      cairo_close_path(m_cr);
      Painter::setColor(m_cr, bottom);
      // Keeps the path, so that the outline below follows the same shape.
      cairo_fill_preserve(m_cr);
      Painter::setColor(m_cr, Color{0, 0, 0, 0.45});
      cairo_set_line_width(m_cr, 1);
      cairo_stroke(m_cr);
    } else {
      m_paint.verticalGradient(box, top, bottom, 5);
      m_paint.stroke(box, Color{0, 0, 0, 0.45}, 1, 5);
    }
    // For the back control the title moves 8 points away from the tip and ends 2 points before the
    // right edge.
    Rect textBox = back ? Rect{box.x() + 8, box.y(), box.width() - 10, box.height()} : box;
    TextStyle style = centred(button.titleFont(), Color::white());
    style.shrinkToFit = true;
    m_paint.text(button.title(ControlState::Normal), textBox, style);
    if (!button.isEnabled()) {
      cairo_pop_group_to_source(m_cr);
      cairo_paint_with_alpha(m_cr, 0.45);
    }
  }

  // The items, back control and title are the bar's subviews, drawn over this.
  void paintNavigationBar(const NavigationBar& bar, const Rect& r) {
    const Color tint = barTint(&bar);
    if (!m_paint.imageNamed(bar.backgroundImage(), r))
      m_paint.verticalGradient(r, mix(tint, Color::white(), 0.3), tint);
    // A line one point wide is centred on its coordinates, so half a point up makes it fill
    // exactly the last row: with maxY 44 it covers 43 to 44.
    m_paint.line({r.x(), r.maxY() - 0.5}, {r.maxX(), r.maxY() - 0.5},
                 mix(tint, Color::black(), 0.4), 1);
  }

  void paintToolbar(const Toolbar& toolbar, const Rect& r) {
    const Color tint = barTint(&toolbar);
    m_paint.verticalGradient(r, mix(tint, Color::white(), 0.3), tint);
  }

  void paintTabBar(const TabBar& bar, const Rect& r) {
    if (!m_paint.imageNamed(bar.backgroundImage(), r))
      m_paint.verticalGradient(r, Color::fromRGB255(60, 60, 60), Color::fromRGB255(10, 10, 10));
    // The bar itself holds no items here; they come from the controller whose view contains it. If
    // there is no such controller, or it has no children, only the background is drawn.
    const View* holder = bar.superview();
    auto* tabs = holder ? dynamic_cast<TabBarController*>(holder->viewController()) : nullptr;
    if (!tabs || tabs->viewControllers().empty()) return;
    const auto& children = tabs->viewControllers();
    // The tabs share the width equally: four tabs in 320 points get 80 each, and each 30-point
    // icon starts 25 points into its slot.
    const double slot = r.width() / children.size();
    for (size_t i = 0; i < children.size(); ++i) {
      const bool selected = static_cast<int>(i) == tabs->selectedIndex();
      const Rect box{r.x() + i * slot, r.y(), slot, r.height()};
      if (selected) m_paint.fill(box.insetBy(-2), Color::white(0.15), 4);
      const TabBarItem& item = children[i]->tabBarItem();
      m_paint.imageNamed(item.imageName, {box.x() + (slot - 30) / 2, box.y() + 3, 30, 30},
                         ContentMode::AspectFit, selected ? 1 : 0.6);
      // An item without a title of its own shows its controller's title.
      const std::string title = item.title.empty() ? children[i]->title() : item.title;
      m_paint.text(title, {box.x() + 2, box.y() + 33, slot - 4, 14},
                   centred(Font::boldSystem(10), selected ? Color::fromRGB255(90, 170, 255)
                                                          : Color::fromRGB255(150, 150, 150)));
    }
  }

  void paintAlert(const AlertView& alert, const Rect& r) {
    m_paint.stroke(r, Color::white(0.7), 2, alert.cornerRadius());
    m_paint.text(alert.title(), {r.x() + 10, r.y() + 10, r.width() - 20, 24},
                 centred(Font::boldSystem(17), Color::white()));
    TextStyle message = centred(Font::system(15), Color::white());
    // As many lines as fit; text() ends the message with an ellipsis if the box is too low.
    message.lines = 0;
    message.lineBreak = LineBreak::WordWrap;
    // Keeps the lower part free for the buttons, which are subviews and are drawn later. An alert
    // 160 high with buttons leaves the message 160 - 36 - 60 = 64 points.
    const double bottom = alert.buttonTitles().empty() ? 10 : 60;
    m_paint.text(alert.message(),
                 {r.x() + 12, r.y() + 36, r.width() - 24, r.height() - 36 - bottom}, message);
  }

  void paintSwitch(const Switch& toggle, const Rect& r) {
    // The switch is drawn at most 79 by 27 from the top left corner, even if its view is larger.
    const Rect pill{r.x(), r.y(), std::min(r.width(), 79.0), std::min(r.height(), 27.0)};
    const double radius = pill.height() / 2;
    const bool on = toggle.isOn();
    m_paint.fill(pill, on ? kBlue : Color::fromRGB255(235, 235, 235), radius);
    m_paint.stroke(pill, Color::fromRGB255(160, 160, 160), 1, radius);
    // The caption goes into the part the knob leaves free. At full size the knob is 27 wide: when
    // on it covers 52 to 79 and the text has 0 to 52; when off it covers 0 to 27 and the text has
    // 27 to 79.
    const Rect free =
        on ? Rect{pill.x(), pill.y(), pill.width() - pill.height(), pill.height()}
           : Rect{pill.x() + pill.height(), pill.y(), pill.width() - pill.height(), pill.height()};
    m_paint.text(
        on ? "ON" : "OFF", free,
        centred(Font::boldSystem(14), on ? Color::white() : Color::fromRGB255(110, 110, 110)));
    const Rect knob{on ? pill.maxX() - pill.height() : pill.x(), pill.y(), pill.height(),
                    pill.height()};
    m_paint.fill(knob, Color::white(), radius);
    m_paint.stroke(knob, Color::fromRGB255(150, 150, 150), 1, radius);
  }

  void paintSlider(const Slider& slider, const Rect& r) {
    const double knob = slider.thumbSize();
    // The track stops half a thumb short of each side, so a thumb centred on either end still lies
    // within the view: with a thumb of 20 in a width of 200 it runs from 10 to 190.
    const double left = r.x() + knob / 2, right = r.maxX() - knob / 2, y = r.y() + r.height() / 2;
    const double at = r.x() + slider.thumbCentre(slider.value()).x;
    m_paint.fill({left, y - 2, right - left, 4}, Color::fromRGB255(200, 200, 200), 2);
    m_paint.fill({left, y - 2, at - left, 4}, kBlue, 2);
    const Rect thumb{at - knob / 2, y - knob / 2, knob, knob};
    m_paint.fill(thumb, Color::white(), knob / 2);
    m_paint.stroke(thumb, Color::fromRGB255(150, 150, 150), 1, knob / 2);
  }

  void paintSegments(const SegmentedControl& control, const Rect& r) {
    const auto& titles = control.titles();
    m_paint.fill(r, Color::white(), 5);
    // Without titles only the white box and its outline appear, and the width is not divided by
    // zero.
    if (!titles.empty()) {
      const double w = r.width() / titles.size();
      for (size_t i = 0; i < titles.size(); ++i) {
        const Rect box{r.x() + i * w, r.y(), w, r.height()};
        // An index that matches no segment, such as a negative one, highlights none.
        const bool selected = static_cast<int>(i) == control.selectedIndex();
        if (selected) m_paint.fill(box, kBlue, 5);
        if (i > 0) m_paint.line({box.x(), r.y()}, {box.x(), r.maxY()}, kBlue, 1);
        m_paint.text(titles[i], box, centred(control.font(), selected ? Color::white() : kBlue));
      }
    }
    // Drawn last so that the selected segment's fill does not cover the outline.
    m_paint.stroke(r, kBlue, 1, 5);
  }

  void paintSpinner(const ActivityIndicator& spinner, const Rect& r) {
    if (!spinner.isAnimating()) return;
    const Color ink =
        spinner.style() == ActivityIndicatorStyle::Gray ? Color::grey() : Color::white();
    const double radius = std::min(r.width(), r.height()) / 2;
    const Point c = r.center();
    // Round ends apply only to the spokes. The cap is part of the shared context's state, so it is
    // set back after the loop, or later lines would get round ends too.
    cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 12; ++i) {
      // Twelve spokes, 30 degrees apart, run clockwise from the right because y points down. Their
      // alpha rises evenly from 0.25 for the first to 1 for the last.
      const double a = i * M_PI / 6;
      Color spoke = ink;
      spoke.alpha = 0.25 + 0.75 * i / 11.0;
      m_paint.line({c.x + std::cos(a) * radius * 0.45, c.y + std::sin(a) * radius * 0.45},
                   {c.x + std::cos(a) * radius * 0.9, c.y + std::sin(a) * radius * 0.9}, spoke,
                   std::max(1.5, radius / 6));
    }
    cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_BUTT);
  }

  // The tip points right. size is half the height and the full width, so 5 gives a mark 5 wide and
  // 10 high around c.
  void chevron(Point c, const Color& color, double size) {
    Painter::setColor(m_cr, color);
    cairo_set_line_width(m_cr, 2.5);
    cairo_move_to(m_cr, c.x - size / 2, c.y - size);
    cairo_line_to(m_cr, c.x + size / 2, c.y);
    cairo_line_to(m_cr, c.x - size / 2, c.y + size);
    cairo_stroke(m_cr);
  }

  void paintCell(const TableViewCell& cell, const Rect& r) {
    // Painted over the cell's background but under its subviews, so labels stay readable on the
    // highlight. A selected cell with any other selection style keeps its plain background.
    if (cell.isSelected() && cell.selectionStyle() == CellSelectionStyle::Blue)
      m_paint.verticalGradient(r, Color::fromRGB255(5, 140, 245), Color::fromRGB255(1, 93, 230));
    else if (cell.isSelected() && cell.selectionStyle() == CellSelectionStyle::Gray)
      m_paint.verticalGradient(r, Color::fromRGB255(200, 200, 200),
                               Color::fromRGB255(160, 160, 160));
    // The centre of the drawn marks, 20 points in from the right edge.
    const Point right{r.maxX() - 20, r.y() + r.height() / 2};
    switch (cell.accessoryType()) {
      case CellAccessory::DisclosureIndicator:
        chevron(right, Color::fromRGB255(128, 128, 128), 5);
        break;
      case CellAccessory::Checkmark:
        Painter::setColor(m_cr, Color::fromRGB255(50, 79, 133));
        cairo_set_line_width(m_cr, 3);
        cairo_move_to(m_cr, right.x - 7, right.y);
        cairo_line_to(m_cr, right.x - 2, right.y + 6);
        cairo_line_to(m_cr, right.x + 7, right.y - 7);
        cairo_stroke(m_cr);
        break;
      case CellAccessory::DetailDisclosureButton:
        // This mark follows its button's frame instead of the fixed position, so it sits where the
        // button is. Without a button nothing is drawn.
        if (const Button* button = cell.accessoryButton()) {
          const Rect f = button->frame();
          // Four less than the shorter side leaves a margin of at least 2 points all round: a 30
          // by 40 button gets a disc of 26.
          const double d = std::min(f.width(), f.height()) - 4;
          const Rect disc{f.center().x - d / 2, f.center().y - d / 2, d, d};
          m_paint.fill(disc, kBlue, d / 2);
          m_paint.stroke(disc, Color::white(), 2, d / 2);
          chevron({disc.center().x + 1, disc.center().y}, Color::white(), 4);
        }
        break;
      case CellAccessory::None:
        break;
    }
  }

  // Separators under the rows and the editing table's delete marks, drawn over the cells.
  void paintTableOverlay(TableView& table) {
    if (table.separatorStyle() == SeparatorStyle::SingleLine)
      for (TableViewCell* cell : table.visibleCells()) {
        if (cell->isHidden()) continue;
        const Rect f = cell->frame();
        // Half a point up, so that the line fills the cell's last row instead of straddling two
        // cells.
        m_paint.line({f.x(), f.maxY() - 0.5}, {f.maxX(), f.maxY() - 0.5}, kSeparator, 1);
      }
    if (table.isEditing())
      for (TableViewCell* cell : table.visibleCells()) {
        const auto row = table.indexPathForCell(cell);
        // A cell the table cannot match to a row has no place for a delete mark.
        if (!row) continue;
        const Rect disc = table.deleteMarkRect(*row);
        // roundedRectPath limits the radius to half the side, so a square mark up to 22 points
        // wide comes out as a circle.
        m_paint.fill(disc, Color::fromRGB255(220, 40, 40), 11);
        m_paint.line({disc.x() + 5, disc.center().y}, {disc.maxX() - 5, disc.center().y},
                     Color::white(), 3);
      }
  }

  cairo_t* m_cr;
  Painter m_paint;
};

// Owns an image surface, which starts out fully transparent, and the context drawing on it.
// surface must stay declared before cr, because members are initialised in that order and the
// context is made from the surface. Copying is ruled out, since both copies would destroy the same
// pair.
struct Canvas {
  cairo_surface_t* surface;
  cairo_t* cr;
  Canvas(int width, int height)
      : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, width),
                                           std::max(1, height))),
        cr(cairo_create(surface)) {}
  ~Canvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
};

// Rounds to the nearest whole pixel, halves away from zero: 99.5 becomes 100.
int pixels(double points) { return static_cast<int>(std::lround(points)); }

}  // namespace

ImagePtr Renderer::renderWindow(Window& window) {
  // Layout comes first, so that the size and the frames read below are the settled ones.
  window.layoutIfNeeded();
  const Size size = window.frame().size;
  Canvas canvas(pixels(size.width), pixels(size.height));
  TreeDrawer drawer(canvas.cr);
  drawer.drawAt(window, {0, 0});
  // The bar and the keyboard are not part of the view tree; they are drawn last, in window
  // coordinates, and cover what lies beneath them.
  if (!Application::shared().isStatusBarHidden()) drawer.statusBar(size.width);
  if (Keyboard::shared().isVisible()) drawer.keyboard();
  return imageFromSurface(canvas.surface);
}

ImagePtr Renderer::renderScreen(Window& window, int turns) {
  ImagePtr upright = renderWindow(window);
  // Whole turns, zero and negative ones included, need no second canvas.
  if (turns % 4 == 0) return upright;
  const Size size = window.screenSize(turns);
  Canvas canvas(pixels(size.width), pixels(size.height));
  cairo_surface_t* source = surfaceFromImage(*upright);
  // Read from the last call back: the picture's centre is moved to the origin, turned, and moved
  // to the canvas's centre. Cairo's positive angles run clockwise with y pointing down, so the
  // minus sign makes each positive turn a quarter counter-clockwise. After one turn of a 320 by
  // 480 picture on a 480 by 320 canvas, its top left corner lies at the bottom left.
  cairo_translate(canvas.cr, size.width / 2, size.height / 2);
  cairo_rotate(canvas.cr, -turns * M_PI / 2);
  cairo_translate(canvas.cr, -upright->width() / 2.0, -upright->height() / 2.0);
  cairo_set_source_surface(canvas.cr, source, 0, 0);
  cairo_paint(canvas.cr);
  // The context has its own reference to the source, so this gives up only ours.
  cairo_surface_destroy(source);
  return imageFromSurface(canvas.surface);
}

// Draws just this view and its subviews, without status bar or keyboard. What the view's parents
// would add, such as their clip or alpha, does not apply.
ImagePtr Renderer::renderView(View& view) {
  view.layoutIfNeeded();
  Canvas canvas(pixels(view.frame().width()), pixels(view.frame().height()));
  TreeDrawer(canvas.cr).drawAt(view, {0, 0});
  return imageFromSurface(canvas.surface);
}

// Any Cairo error, such as a path that cannot be written, gives false; the temporary surface is
// freed in either case.
bool Renderer::writePNG(const Image& image, const std::string& path) {
  cairo_surface_t* surface = surfaceFromImage(image);
  const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

}  // namespace orvella
