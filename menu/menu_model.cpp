#include "menu_model.hpp"

#include <utility>

namespace velmoria {

const MenuEntry* EntryAtPosition(const MenuModel& model, int column, int row) {
    const GridLayout& layout = model.Layout;
    if (column < 1 || row <= layout.TopMargin || row > layout.TopMargin + layout.RowsPerColumn) return nullptr;
    return EntryAt(model.List, (column - 1) * layout.RowsPerColumn + (row - layout.TopMargin));
}

void DeleteEntry(MenuModel& model, MenuEntry& entry) {
    if (!model.List.Remove(entry)) return;
    if (model.List.Empty()) model.List.Append(MakePlaceholderEntry());
    ComputeGridLayout(EntryCount(model), model.Layout);
}

}  // namespace velmoria
