#pragma once

#include <cstddef>
#include <iterator>

namespace document {

// A doubly linked list of heap records that always ends in one blank record: the entry
// slot where the editor types a new title. The blank record is no entry: it is not
// counted and iteration stops before it. Record needs the links `prev` and `next`.
template <class Record>
class RecordList {
 public:
  RecordList() : head_(new Record), blank_(head_) {}
  ~RecordList() { delete_from(head_); }
  RecordList(const RecordList&) = delete;
  RecordList& operator=(const RecordList&) = delete;

  Record* head() const { return head_; }
  Record* blank() const { return blank_; }
  int count() const { return count_; }

  // The blank record becomes an entry and a fresh blank record follows it.
  Record* name_blank() {
    Record* named = blank_;
    blank_ = new Record;
    named->next = blank_;
    blank_->prev = named;
    ++count_;
    return named;
  }

  // A new entry linked before `position`, which may be the blank record.
  Record* insert_before(Record* position) {
    Record* record = new Record;
    record->next = position;
    record->prev = position->prev;
    if (position->prev != nullptr) {
      position->prev->next = record;
    } else {
      head_ = record;
    }
    position->prev = record;
    ++count_;
    return record;
  }

  // A new entry linked after `position`, an entry (never the blank record).
  Record* insert_after(Record* position) { return insert_before(position->next); }

  // Unlinks and frees an entry; the blank record is never erased.
  void erase(Record* record) {
    if (record == blank_) return;
    if (record->prev != nullptr) {
      record->prev->next = record->next;
    } else {
      head_ = record->next;
    }
    record->next->prev = record->prev;
    --count_;
    delete record;
  }

  // Frees every entry; the list is left with one empty blank record.
  void clear() {
    delete_from(head_);
    head_ = blank_ = new Record;
    count_ = 0;
  }

  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Record;
    using difference_type = std::ptrdiff_t;
    using pointer = Record*;
    using reference = Record&;

    explicit Iterator(Record* record = nullptr) : record_(record) {}
    Record& operator*() const { return *record_; }
    Record* operator->() const { return record_; }
    Iterator& operator++() {
      record_ = record_->next;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator&) const = default;

   private:
    Record* record_;
  };

  Iterator begin() const { return Iterator(head_); }
  Iterator end() const { return Iterator(blank_); }

 private:
  // Iterative, so that a long list cannot exhaust the stack.
  static void delete_from(Record* record) {
    while (record != nullptr) {
      Record* next = record->next;
      delete record;
      record = next;
    }
  }

  Record* head_;
  Record* blank_;
  int count_ = 0;
};

}  // namespace document
