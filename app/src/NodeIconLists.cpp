/*
 * Finds an image list's pictures; marked lists lie three slots further, and unmatched ones yield
 * an empty list.
 */
#include "app/NodeIconLists.h"

const PictureList& NodeIconLists::Of(ImageList list) const {
    static const PictureList none;
    const std::optional<Entity> entity = Entity::OfImages(list);
    return entity ? lists_[entity->Index() + (Entity::Marked(list) ? 3 : 0)] : none;
}
