#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Image.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/LayoutOwner.h"
#include "platform/ui/Responder.h"

namespace orvella {

class GestureRecognizer;
class View;
class ViewController;
class Window;

// Sets one layout file attribute on a view from its text; the fault for a text it cannot take
// ("frame needs x,y,w,h"), empty when taken.
using AttributeSetter = std::function<std::string(View&, const std::string& value)>;
using AttributeTable = std::map<std::string, AttributeSetter>;

// Which edges and sizes follow the superview's size changes.
enum AutoresizingMask : unsigned {
  kResizeNone = 0,
  kFlexibleLeftMargin = 1,
  kFlexibleWidth = 2,
  kFlexibleRightMargin = 4,
  kFlexibleTopMargin = 8,
  kFlexibleHeight = 16,
  kFlexibleBottomMargin = 32,
};

enum class ContentMode { ScaleToFill, AspectFit, AspectFill, Center };

// How a view is drawn over its frame: turned and scaled about the frame's centre, then moved. The
// frame's size is the scaled size (its bounds are frame size / scale); a turn does not change it.
// Drawing, hit testing and point conversion all go through it.
struct Transform {
  Transform(double degrees = 0, double scaleBy = 1, Point moveBy = {})
      : rotationDegrees(degrees), scale(scaleBy), translation(moveBy) {}
  double rotationDegrees;
  double scale;
  Point translation;
  bool operator==(const Transform&) const = default;
};

// A node of the view tree. Views are owned by their superview (shared, so screens keep outlets);
// the superview link is a plain pointer cleared on removal.
class View : public Responder, public LayoutOwner, public std::enable_shared_from_this<View> {
 public:
  View();
  explicit View(const Rect& frame);
  ~View() override;

  const Rect& frame() const { return m_frame; }
  virtual void setFrame(const Rect& frame);
  // The view's own space: frame size / scale, its origin the scroll offset.
  Rect bounds() const;
  void setBoundsOrigin(Point origin);
  Point center() const { return m_frame.center(); }
  void setCenter(Point center);

  int tag() const { return m_tag; }
  void setTag(int tag) { m_tag = tag; }
  bool isHidden() const { return m_hidden; }
  virtual void setHidden(bool hidden) { m_hidden = hidden; }
  double alpha() const { return m_alpha; }
  void setAlpha(double alpha) { m_alpha = alpha; }
  bool isUserInteractionEnabled() const { return m_interaction; }
  void setUserInteractionEnabled(bool enabled) { m_interaction = enabled; }
  const Color& backgroundColor() const { return m_background; }
  void setBackgroundColor(const Color& color) { m_background = color; }
  bool clipsToBounds() const { return m_clips; }
  void setClipsToBounds(bool clips) { m_clips = clips; }
  bool isOpaque() const { return m_opaque; }
  void setOpaque(bool opaque) { m_opaque = opaque; }
  double cornerRadius() const { return m_cornerRadius; }
  void setCornerRadius(double radius) { m_cornerRadius = radius; }
  double borderWidth() const { return m_borderWidth; }
  const Color& borderColor() const { return m_borderColor; }
  void setBorder(double width, const Color& color) { m_borderWidth = width, m_borderColor = color; }
  unsigned autoresizingMask() const { return m_autoresizing; }
  void setAutoresizingMask(unsigned mask) { m_autoresizing = mask; }
  ContentMode contentMode() const { return m_contentMode; }
  void setContentMode(ContentMode mode) { m_contentMode = mode; }
  const Transform& transform() const { return m_transform; }
  void setTransform(const Transform& transform) { m_transform = transform; }
  // Pixels made elsewhere (a GL view's frame), asked for each time the view is drawn and stretched
  // over its bounds above the background; nullptr from it leaves the background showing.
  using ContentProvider = std::function<ImagePtr()>;
  const ContentProvider& contentProvider() const { return m_contentProvider; }
  void setContentProvider(ContentProvider provider) { m_contentProvider = std::move(provider); }

  View* superview() const { return m_superview; }
  const std::vector<std::shared_ptr<View>>& subviews() const { return m_subviews; }
  void addSubview(std::shared_ptr<View> view);
  void insertSubview(std::shared_ptr<View> view, size_t index);
  void removeFromSuperview();
  void removeAllSubviews();
  void bringSubviewToFront(View* view);
  void sendSubviewToBack(View* view);
  // This view or the first descendant (depth first) with tag.
  View* viewWithTag(int tag);
  bool isDescendantOf(const View* view) const;
  // The window at the root of this view's tree, or nullptr when it is not on one.
  virtual Window* window() const;

  void setNeedsLayout() { m_needsLayout = true; }
  // Runs layoutSubviews here and below where a layout is due.
  void layoutIfNeeded();
  virtual void layoutSubviews() {}

  // One step between this view's bounds space and its superview's (through the transform).
  Point convertToSuperview(Point p) const;
  Point convertFromSuperview(Point p) const;
  // Conversions through window coordinates.
  Point convertToWindow(Point p) const;
  Point convertFromWindow(Point p) const;
  Point convertPoint(Point p, const View* to) const;
  // The smallest upright rect in to's space that holds r (its corners converted).
  Rect convertRect(const Rect& r, const View* to) const;

  // The deepest visible, touchable view under p (in this view's coordinates). Hidden views, views
  // with alpha below 0.01 and views with interaction off are passed over with all they hold.
  virtual View* hitTest(Point p);
  virtual bool pointInside(Point p) const { return bounds().contains(p); }

  void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
  void removeGestureRecognizer(GestureRecognizer* recognizer);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const {
    return m_recognizers;
  }

  // Resigns the first responder found in this tree; true when none is left.
  bool endEditing();

  // The controller whose root view this is.
  ViewController* viewController() const { return m_controller; }
  Responder* nextResponder() const override;

  // Layout file attributes; false for a key this kind of view does not know, error set for a value
  // it cannot take.
  bool setAttribute(const std::string& key, const std::string& value, std::string& error);
  // The attributes a layout may set on this kind of view, those of its base classes included.
  virtual const AttributeTable& layoutAttributes() const;
  // Called once every layout object exists and its outlets are bound.
  virtual void awakeFromLayout() {}

  // Applies changes at once and calls completion(true) after duration on the main loop's clock.
  static void animate(double duration, const std::function<void()>& changes,
                      std::function<void(bool)> completion = {});

 protected:
  virtual void didMoveToSuperview() {}
  // True for views whose layout follows state that changes without telling them (bars and their
  // items), so that every layout pass lays them out.
  virtual bool layoutsEveryPass() const { return false; }

 private:
  friend class ViewController;
  void autoresizeSubviews(Size old);

  Rect m_frame;
  Point m_boundsOrigin;
  int m_tag = 0;
  bool m_hidden = false;
  double m_alpha = 1;
  bool m_interaction = true;
  bool m_clips = false;
  bool m_opaque = true;
  bool m_needsLayout = true;
  double m_cornerRadius = 0;
  double m_borderWidth = 0;
  Color m_background = Color::clear();
  Color m_borderColor = Color::black();
  unsigned m_autoresizing = kResizeNone;
  ContentMode m_contentMode = ContentMode::ScaleToFill;
  Transform m_transform;
  ContentProvider m_contentProvider;
  View* m_superview = nullptr;
  ViewController* m_controller = nullptr;
  std::vector<std::shared_ptr<View>> m_subviews;
  std::vector<std::shared_ptr<GestureRecognizer>> m_recognizers;
};

using ViewPtr = std::shared_ptr<View>;

// Reads "x,y,w,h" and other number lists of layout attributes.
bool parseNumbers(const std::string& text, double* out, size_t count);
bool parseBool(const std::string& text, bool& out);

}  // namespace orvella
