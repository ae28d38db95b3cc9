#pragma once
// A singly linked list in a fixed order that owns its entries. An entry type
// holds its own link, `std::unique_ptr<Entry> Next`, which only the list sets;
// readers walk it from Head(). The count lives here so that it changes only
// with the links and cannot drift from them.
#include <memory>
#include <utility>

namespace velmoria {

template <typename Entry>
class OwningList {
public:
    OwningList() = default;
    OwningList(const OwningList&) = delete;
    OwningList& operator=(const OwningList&) = delete;
    OwningList(OwningList&& other) noexcept { TakeFrom(other); }
    OwningList& operator=(OwningList&& other) noexcept {
        if (this != &other) {
            Clear();
            TakeFrom(other);
        }
        return *this;
    }
    ~OwningList() { Clear(); }

    Entry* Head() const { return head_.get(); }
    Entry* Tail() const { return tail_; }
    // Plain ints: a directory may hold far more files than 16 bits could number.
    int Count() const { return count_; }
    bool Empty() const { return count_ == 0; }

    Entry& Append(std::unique_ptr<Entry> entry) {
        entry->Next.reset();
        Entry* added = entry.get();
        (tail_ ? tail_->Next : head_) = std::move(entry);
        tail_ = added;
        ++count_;
        return *added;
    }
    Entry& Append() { return Append(std::make_unique<Entry>()); }

    // The entry numbered from 1 in list order, walking from the head; null
    // outside the list.
    Entry* At(int number) const {
        if (number < 1 || number > count_) return nullptr;
        Entry* entry = head_.get();
        for (int i = 1; i < number; ++i) entry = entry->Next.get();
        return entry;
    }

    // Unlinks entry and hands it back; null when it is not in the list.
    std::unique_ptr<Entry> Remove(const Entry& entry) {
        std::unique_ptr<Entry>* link = &head_;
        Entry* before = nullptr;
        while (*link && link->get() != &entry) {
            before = link->get();
            link = &(*link)->Next;
        }
        if (!*link) return nullptr;
        std::unique_ptr<Entry> removed = std::move(*link);
        *link = std::move(removed->Next);
        if (tail_ == removed.get()) tail_ = before;
        --count_;
        return removed;
    }

    // One entry at a time, so a long list cannot exhaust the stack.
    void Clear() {
        while (head_) head_ = std::move(head_->Next);
        tail_ = nullptr;
        count_ = 0;
    }

private:
    void TakeFrom(OwningList& other) {
        head_ = std::move(other.head_);
        tail_ = std::exchange(other.tail_, nullptr);
        count_ = std::exchange(other.count_, 0);
    }

    std::unique_ptr<Entry> head_;
    Entry* tail_ = nullptr;
    int count_ = 0;
};

}  // namespace velmoria
