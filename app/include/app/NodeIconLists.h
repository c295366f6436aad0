#pragma once

#include "windows/Icons.h"

#include "model/Entity.h"

/// The six image lists of the node icons: per entity the plain icons, then the marked ones.
class NodeIconLists {
  public:
    /// A list by its place: the entity's index, plus 3 for the marked icons.
    PictureList& operator[](int index) { return lists_[index]; }
    /// The node icons of an image list; empty for the lists that hold no node icons.
    const PictureList& Of(ImageList list) const;

  private:
    PictureList lists_[6];
};
