// A graphic made of an ordered list of child graphics, updated and drawn together. Each child is drawn
// at the list's position added to the point it is given (relative children) and with the camera scaled
// by the list's scroll factors; later children lie on top. All children share one drawing mode, fixed
// by the first child added to the empty list.
#pragma once

#include "engine/Graphic.h"

#include <functional>
#include <memory>
#include <vector>

namespace quarrow {

class Graphiclist : public Graphic {
public:
    /// A list of graphics, added in order.
    explicit Graphiclist(const std::vector<std::shared_ptr<Graphic>>& graphics = {});

    void update() override;
    void destroy() override;
    void render(platform::BitmapData& target, const platform::Point& point, const platform::Point& camera) override;
    void renderAtlas(int layer, const platform::Point& point, const platform::Point& camera) override;
    /// Prepares each visible child as render does, then hands it to fn instead of drawing it.
    virtual void renderList(const std::function<void(Graphic&)>& fn, const platform::Point& point,
                            const platform::Point& camera);
    /// Appends graphic; returns it (null for null). Throws "Can't add graphic objects with different
    /// render methods." when its drawing mode is not the list's, and std::invalid_argument for this list
    /// or a list that holds it (which would draw itself forever).
    virtual std::shared_ptr<Graphic> add(std::shared_ptr<Graphic> graphic);
    /// Removes every occurrence of graphic; returns it.
    virtual std::shared_ptr<Graphic> remove(const std::shared_ptr<Graphic>& graphic);
    /// Removes the child at index modulo the count (a negative remainder removes nothing).
    virtual void removeAt(int index = 0);
    /// Removes every child.
    virtual void removeAll();
    /// The child array itself (another array object after a removal).
    virtual const std::vector<std::shared_ptr<Graphic>>& get_children() const { return *_graphics; }
    /// Number of children.
    virtual int get_count() const { return _count; }
    /// active = whether any child is active.
    virtual void updateCheck();

    std::optional<double> getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, double value) override;
    /// The names a graphic list answers to: Graphic's, plus the read-only count.
    static const PropertyTable<Graphiclist>& properties();

protected:
    std::vector<std::shared_ptr<Graphic>>* _graphics; ///< the children, in drawing order
    std::vector<std::shared_ptr<Graphic>>* _temp;     ///< the array the next removal fills
    int _count = 0;                                   ///< number of children
    platform::Point _camera;                          ///< scratch camera handed to each child

private:
    bool holds(const Graphic& graphic) const;
    template <typename Draw> void eachVisible(const platform::Point& point, const platform::Point& camera, Draw draw);

    std::vector<std::shared_ptr<Graphic>> _arrays[2];
};

} // namespace quarrow
