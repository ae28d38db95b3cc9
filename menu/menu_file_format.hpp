#pragma once
// MENU.SYS as its lines stand: the directory's name and, five lines per
// entry, each entry's name, kind, description, parameters and label. These
// read and write an open file only; where it lies and who trusts it is
// menu_file's business.
#include "machine/text_file.hpp"
#include "menu_model.hpp"

namespace velmoria {

// The file is read in its own form (TextFile::ReadInItsForm), which the
// model keeps and a write uses.
//
// A model holding the file's disk name, entries (in the file's order) and
// form; its other fields are left as a new model has them. There is always
// an entry: a file that ends after the disk name gives one of kind Ctrl-Z.
MenuModel ParseMenuFile(TextFile& file);
// Takes the file's disk name and form and lays the texts of each record over
// the entry of the same name in model; the entries and their order stay.
void MergeMenuFileTexts(TextFile& file, MenuModel& model);
// The disk name and every entry of model, in the model's form; the caller
// closes the file.
void WriteMenuFile(const MenuModel& model, TextFile& file);

}  // namespace velmoria
