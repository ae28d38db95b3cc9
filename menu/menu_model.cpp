#include "menu_model.hpp"

#include <utility>

namespace velmoria {

const MenuEntry* EntryAtPosition(const MenuModel& model, int column, int row) {
    const GridLayout& layout = model.Layout;
    if (column < 1 || row <= layout.TopMargin || row > layout.TopMargin + layout.RowsPerColumn) return nullptr;
    return EntryAt(model.List, (column - 1) * layout.RowsPerColumn + (row - layout.TopMargin));
}

void DeleteEntry(MenuModel& model, MenuEntry& entry) {
    std::unique_ptr<MenuEntry>* link = &model.List;
    while (*link && link->get() != &entry) link = &(*link)->Next;
    if (!*link) return;
    std::unique_ptr<MenuEntry> removed = std::move(*link);
    *link = std::move(removed->Next);
    removed.reset();
    --model.EntryCount;
    if (model.EntryCount == 0) {
        model.List = MakePlaceholderEntry();
        model.EntryCount = 1;
    }
    ComputeGridLayout(model.EntryCount, model.Layout);
}

}  // namespace velmoria
