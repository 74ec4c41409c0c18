/*
 * Implements the platform lists on std::vector storage, keeping a separate capacity count that
 * grows by GrowDelta. TList stores raw pointers. TStrings builds searching, name=value, text and
 * delimited-text handling on a few virtual primitives, and TStringList supplies them with
 * line/object pairs, binary search when sorted, optional ownership of objects and change events.
 * BeginUpdate and EndUpdate nest, and only the outermost pair reaches SetUpdateState. A collection
 * item adds itself on construction and removes itself on destruction, so the collection frees
 * items just by deleting them.
 */
#include "platform/rtl/Classes.h"

#include <algorithm>

#include "platform/rtl/Format.h"
#include "platform/rtl/Text.h"

namespace mirvano {

namespace {
[[noreturn]] void IndexError(int index) {
  throw EListError(Format("List index out of bounds (%d)", {index}));
}
}  // namespace

// For capacities 0 to 8 the step is 4, for 9 to 64 it is 16, and above that a quarter, so a list
// growing from empty reaches capacities 4, 8, 12, 28, 44, 60, 76, 95.
int GrowDelta(int capacity) {
  if (capacity > 64) return capacity / 4;
  if (capacity > 8) return 16;
  return 4;
}

// --- TList ------------------------------------------------------------------------

void TList::Grow() {
  // Capacity is a count kept apart from the vector's own; it grows only when the list is full, and
  // SetCapacity also reserves that much in the vector.
  if (Count() == capacity_) SetCapacity(capacity_ + GrowDelta(capacity_));
}

void TList::Check(int index) const {
  if (index < 0 || index >= Count()) IndexError(index);
}

int TList::Add(void* item) {
  Grow();
  items_.push_back(item);
  return Count() - 1;
}

void TList::Insert(int index, void* item) {
  // Unlike Check, this allows index == Count, which appends.
  if (index < 0 || index > Count()) IndexError(index);
  Grow();
  items_.insert(items_.begin() + index, item);
}

void TList::Delete(int index) {
  Check(index);
  items_.erase(items_.begin() + index);
}

int TList::Remove(void* item) {
  int i = IndexOf(item);
  if (i >= 0) Delete(i);
  return i;
}

int TList::IndexOf(void* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TList::Clear() {
  items_.clear();
  capacity_ = 0;
}

void TList::Exchange(int a, int b) {
  Check(a);
  Check(b);
  std::swap(items_[a], items_[b]);
}

void TList::Move(int from, int to) {
  if (from == to) return;
  Check(from);
  Check(to);
  void* item = items_[from];
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + to, item);
}

void TList::SetCapacity(int capacity) {
  if (capacity < Count()) throw EListError(Format("List capacity out of bounds (%d)", {capacity}));
  capacity_ = capacity;
  items_.reserve(static_cast<size_t>(capacity));
}

void* TList::Items(int index) const {
  Check(index);
  return items_[index];
}

void TList::SetItems(int index, void* item) {
  Check(index);
  items_[index] = item;
}

// --- TStrings ------------------------------------------------------------------------

TStrings::~TStrings() = default;

void TStrings::Error(const char* message, int index) const {
  throw EStringListError(Format(message, {index}));
}

// Keeps the line's object by reading it before Delete and passing it to InsertObject.
void TStrings::Put(int index, const String& s) {
  TObject* object = GetObject(index);
  Delete(index);
  InsertObject(index, s, object);
}

TObject* TStrings::GetObject(int) const { return nullptr; }

void TStrings::PutObject(int, TObject*) {}

void TStrings::InsertObject(int index, const String& s, TObject* object) {
  Insert(index, s);
  PutObject(index, object);
}

int TStrings::Add(const String& s) {
  int index = Count();
  Insert(index, s);
  return index;
}

int TStrings::AddObject(const String& s, TObject* object) {
  int index = Add(s);
  PutObject(index, object);
  return index;
}

// The catch closes the update before rethrowing, so a failing add never leaves the update count
// raised and change events suppressed.
void TStrings::AddStrings(const TStrings& other) {
  BeginUpdate();
  try {
    for (int i = 0; i < other.Count(); ++i) AddObject(other.Get(i), other.GetObject(i));
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::Assign(const TStrings& other) {
  if (&other == this) return;
  BeginUpdate();
  try {
    Clear();
    Delimiter = other.Delimiter;
    QuoteChar = other.QuoteChar;
    NameValueSeparator = other.NameValueSeparator;
    StrictDelimiter = other.StrictDelimiter;
    LineBreak = other.LineBreak;
    AddStrings(other);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

int TStrings::CompareStrings(const String& a, const String& b) const { return AnsiCompareText(a, b); }

int TStrings::IndexOf(const String& s) const {
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(Get(i), s) == 0) return i;
  return -1;
}

int TStrings::IndexOfName(const String& name) const {
  for (int i = 0; i < Count(); ++i) {
    String line = Get(i);
    size_t p = line.find(NameValueSeparator);
    // Only the text before the first separator is the name, and a line without a separator never
    // matches.
    if (p != String::npos && CompareStrings(line.substr(0, p), name) == 0) return i;
  }
  return -1;
}

int TStrings::IndexOfObject(const TObject* object) const {
  for (int i = 0; i < Count(); ++i)
    if (GetObject(i) == object) return i;
  return -1;
}

// Put replaces the text but keeps each position's object, so the objects are swapped separately
// afterwards.
void TStrings::Exchange(int a, int b) {
  BeginUpdate();
  try {
    String sa = Get(a), sb = Get(b);
    TObject* oa = GetObject(a);
    TObject* ob = GetObject(b);
    Put(a, sb);
    Put(b, sa);
    PutObject(a, ob);
    PutObject(b, oa);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::Move(int from, int to) {
  if (from == to) return;
  BeginUpdate();
  try {
    String s = Get(from);
    TObject* object = GetObject(from);
    // Clearing the object first keeps an owning list's Delete from freeing the object that is
    // being moved.
    PutObject(from, nullptr);
    Delete(from);
    InsertObject(to, s, object);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Compares texts exactly with !=, unlike IndexOf, which goes through CompareStrings; objects are
// not compared.
bool TStrings::Equals(const TStrings& other) const {
  if (Count() != other.Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (Get(i) != other.Get(i)) return false;
  return true;
}

String TStrings::Names(int index) const {
  String line = Get(index);
  size_t p = line.find(NameValueSeparator);
  return p == String::npos ? String() : line.substr(0, p);
}

String TStrings::Values(const String& name) const {
  int i = IndexOfName(name);
  return i < 0 ? String() : ValueFromIndex(i);
}

// Example: with the line "a=1", SetValues("a", "2") replaces it with "a=2", and SetValues("a", "")
// deletes it.
void TStrings::SetValues(const String& name, const String& value) {
  int i = IndexOfName(name);
  if (!value.empty()) {
    String line = name + NameValueSeparator + value;
    if (i < 0)
      Add(line);
    else
      Put(i, line);
  } else if (i >= 0) {
    Delete(i);
  }
}

String TStrings::ValueFromIndex(int index) const {
  String line = Get(index);
  size_t p = line.find(NameValueSeparator);
  return p == String::npos ? String() : line.substr(p + 1);
}

void TStrings::SetValueFromIndex(int index, const String& value) {
  if (!value.empty()) {
    // A negative index adds an empty line first, whose name is empty, so the new line reads
    // "=value".
    if (index < 0) index = Add(String());
    Put(index, Names(index) + NameValueSeparator + value);
  } else if (index >= 0) {
    Delete(index);
  }
}

String TStrings::Text() const {
  String out;
  for (int i = 0; i < Count(); ++i) out += Get(i) + LineBreak;
  return out;
}

void TStrings::SetText(const String& text) {
  BeginUpdate();
  try {
    Clear();
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
      char c = text[i];
      if (c == '\r' || c == '\n') {
        Add(text.substr(start, i - start));
        // A CR followed by LF counts as one break, and a lone CR or LF each ends a line, so
        // "a\n\nb" gives "a", "", "b".
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
      }
      ++i;
    }
    // Text after the last break becomes a line, but a trailing break adds no empty line: "a\n"
    // gives just "a".
    if (start < text.size()) Add(text.substr(start));
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

String TStrings::DelimitedText() const {
  const int n = Count();
  // A single empty line is written as two quote characters, so it differs from an empty list,
  // which yields an empty string.
  if (n == 1 && Get(0).empty()) return String(2, QuoteChar);
  String out;
  for (int i = 0; i < n; ++i) {
    String s = Get(i);
    bool quote = false;
    for (char c : s) {
      unsigned char u = static_cast<unsigned char>(c);
      if ((!StrictDelimiter && u <= ' ') || (StrictDelimiter && u == 0) || c == QuoteChar || c == Delimiter) {
        quote = true;
        break;
      }
    }
    out += quote ? AnsiQuotedStr(s, QuoteChar) : s;
    if (i + 1 < n) out += Delimiter;
  }
  return out;
}

void TStrings::SetDelimitedText(const String& text) {
  BeginUpdate();
  try {
    Clear();
    const size_t n = text.size();
    size_t p = 0;
    auto blank = [&](size_t at) {
      return at < n && static_cast<unsigned char>(text[at]) >= 1 && static_cast<unsigned char>(text[at]) <= ' ';
    };
    if (!StrictDelimiter)
      while (blank(p)) ++p;
    while (p < n) {
      String s;
      if (text[p] == QuoteChar) {
        // A quoted item: doubled quotes stand for one; no closing quote
        // takes the rest.
        ++p;
        while (p < n) {
          if (text[p] == QuoteChar) {
            if (p + 1 < n && text[p + 1] == QuoteChar) {
              s += QuoteChar;
              p += 2;
              continue;
            }
            ++p;
            break;
          }
          s += text[p++];
        }
      } else {
        size_t start = p;
        // Without StrictDelimiter a blank also ends an unquoted item, and blanks are then skipped,
        // so "a b" is read as two lines.
        while (p < n && text[p] != Delimiter &&
               (StrictDelimiter || static_cast<unsigned char>(text[p]) > ' '))
          ++p;
        s = text.substr(start, p - start);
      }
      Add(s);
      if (!StrictDelimiter)
        while (blank(p)) ++p;
      if (p < n && text[p] == Delimiter) {
        // A delimiter at the very end adds an empty last item: "a," gives "a" and "".
        if (p + 1 == n) Add(String());
        do {
          ++p;
        } while (!StrictDelimiter && blank(p));
      }
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

namespace {
// Sets the comma-text delimiters for its lifetime.
struct TCommaScope {
  TStrings& s;
  char delimiter, quote;
  bool strict;
  // Saves the list's delimiter settings and switches them to comma, double quote and non-strict;
  // the destructor restores them, also when the delimited call throws.
  explicit TCommaScope(const TStrings& list)
      : s(const_cast<TStrings&>(list)), delimiter(list.Delimiter), quote(list.QuoteChar),
        strict(list.StrictDelimiter) {
    s.Delimiter = ',';
    s.QuoteChar = '"';
    s.StrictDelimiter = false;
  }
  ~TCommaScope() {
    s.Delimiter = delimiter;
    s.QuoteChar = quote;
    s.StrictDelimiter = strict;
  }
};
}  // namespace

String TStrings::CommaText() const {
  TCommaScope scope(*this);
  return DelimitedText();
}

void TStrings::SetCommaText(const String& text) {
  TCommaScope scope(*this);
  SetDelimitedText(text);
}

// SetUpdateState(true) runs while the count is still 0, and SetUpdateState(false) runs after the
// count drops back to 0, so TStringList's Changing and Changed pass their zero-count test exactly
// at the outer edges.
void TStrings::BeginUpdate() {
  if (updateCount_ == 0) SetUpdateState(true);
  ++updateCount_;
}

void TStrings::EndUpdate() {
  if (updateCount_ == 0) return;
  if (--updateCount_ == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

// --- TStringList -----------------------------------------------------------------------

TStringList::~TStringList() {
  OnChange = nullptr;
  OnChanging = nullptr;
  if (OwnsObjects)
    for (TItem& item : items_) delete item.Object;
}

void TStringList::Check(int index) const {
  if (index < 0 || index >= Count()) Error("List index out of bounds (%d)", index);
}

void TStringList::Changed() {
  // Events are held back while an update is open; the outermost EndUpdate sends one Changed
  // instead.
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::SetUpdateState(bool updating) {
  if (updating)
    Changing();
  else
    Changed();
}

String TStringList::Get(int index) const {
  Check(index);
  return items_[index].Text;
}

void TStringList::Put(int index, const String& s) {
  // Replacing the text could break the sort order, so a sorted list refuses.
  if (sorted_) Error("Operation not allowed on sorted list", 0);
  Check(index);
  Changing();
  items_[index].Text = s;
  Changed();
}

TObject* TStringList::GetObject(int index) const {
  Check(index);
  return items_[index].Object;
}

void TStringList::PutObject(int index, TObject* object) {
  Check(index);
  Changing();
  items_[index].Object = object;
  Changed();
}

void TStringList::InsertItem(int index, const String& s, TObject* object) {
  Changing();
  if (Count() == capacity_) capacity_ += GrowDelta(capacity_);
  items_.insert(items_.begin() + index, TItem{s, object});
  Changed();
}

void TStringList::Insert(int index, const String& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const String& s, TObject* object) {
  if (sorted_) Error("Operation not allowed on sorted list", 0);
  if (index < 0 || index > Count()) Error("List index out of bounds (%d)", index);
  InsertItem(index, s, object);
}

int TStringList::AddObject(const String& s, TObject* object) {
  int index;
  if (!sorted_) {
    index = Count();
  } else if (Find(s, index)) {
    switch (Duplicates) {
      case dupIgnore:
        return index;
      case dupError:
        Error("String list does not allow duplicates", 0);
      case dupAccept:
        break;
    }
  }
  InsertItem(index, s, object);
  return index;
}

void TStringList::Delete(int index) {
  Check(index);
  Changing();
  TObject* object = items_[index].Object;
  // The line is removed before its object is freed and before Changed, so handlers see the list
  // without it.
  items_.erase(items_.begin() + index);
  if (OwnsObjects) delete object;
  Changed();
}

void TStringList::Clear() {
  if (items_.empty()) return;
  Changing();
  // Items move to a local vector first, so the list is already empty while owned objects are
  // freed.
  std::vector<TItem> old;
  old.swap(items_);
  capacity_ = 0;
  if (OwnsObjects)
    for (TItem& item : old) delete item.Object;
  Changed();
}

int TStringList::CompareStrings(const String& a, const String& b) const {
  return caseSensitive_ ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

bool TStringList::Find(const String& s, int& index) const {
  bool found = false;
  // Example: in a, b, b, c, searching for b, mid 1 matches and hi becomes 0. With dupIgnore, lo is
  // set to 1 and the search ends at index 1. With dupAccept, mid 0 then moves lo to 1, also ending
  // at the first match.
  int lo = 0, hi = Count() - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = CompareStrings(items_[mid].Text, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        if (Duplicates != dupAccept) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

void TStringList::Exchange(int a, int b) {
  Check(a);
  Check(b);
  Changing();
  std::swap(items_[a], items_[b]);
  Changed();
}

int TStringList::IndexOf(const String& s) const {
  if (!sorted_) return TStrings::IndexOf(s);
  int index;
  return Find(s, index) ? index : -1;
}

void TStringList::Sort() {
  CustomSort([](TStringList& list, int a, int b) {
    return list.CompareStrings(list.items_[a].Text, list.items_[b].Text);
  });
}

void TStringList::CustomSort(const std::function<int(TStringList&, int, int)>& compare) {
  if (Count() < 2) return;
  Changing();
  // Sort positions with the caller's comparison, which reads through indices.
  std::vector<TItem> copy = items_;
  // items_ must stay unchanged during the sort because the comparison reads lines through it, so
  // only this index vector is sorted; stable_sort keeps equal lines in their current order.
  std::vector<int> order(items_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
  // Reads from copy, since writing items_[i] may overwrite an entry still needed at a later
  // position.
  for (size_t i = 0; i < order.size(); ++i) items_[i] = copy[order[i]];
  Changed();
}

void TStringList::SetSorted(bool sorted) {
  if (sorted == sorted_) return;
  // The list is sorted before the flag is set; turning Sorted off keeps the current order.
  if (sorted) Sort();
  sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
  if (caseSensitive == caseSensitive_) return;
  caseSensitive_ = caseSensitive;
  if (sorted_) Sort();
}

// --- TCollection ------------------------------------------------------------------------

TCollectionItem::TCollectionItem(TCollection* collection) { SetCollection(collection); }

TCollectionItem::~TCollectionItem() {
  // Leaving the collection on destruction keeps its items_ free of dangling pointers, and lets
  // TCollection::Delete and Clear free items just by deleting them.
  if (collection_ != nullptr) collection_->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection* collection) {
  if (collection == collection_) return;
  if (collection_ != nullptr) collection_->RemoveItem(this);
  if (collection != nullptr) collection->InsertItem(this);
}

int TCollectionItem::Index() const {
  if (collection_ == nullptr) return -1;
  const auto& items = collection_->items_;
  auto it = std::find(items.begin(), items.end(), this);
  return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

TCollection::~TCollection() { Clear(); }

// IDs come from a counter that only increases, so an item moved in gets a new ID and no ID repeats
// within one collection.
void TCollection::InsertItem(TCollectionItem* item) {
  if (Count() == capacity_) capacity_ += GrowDelta(capacity_);
  items_.push_back(item);
  item->collection_ = this;
  item->id_ = nextId_++;
}

void TCollection::RemoveItem(TCollectionItem* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it != items_.end()) items_.erase(it);
  item->collection_ = nullptr;
}

TCollectionItem* TCollection::Items(int index) const {
  if (index < 0 || index >= Count()) IndexError(index);
  return items_[index];
}

void TCollection::Delete(int index) { delete Items(index); }

// Each delete runs the item's destructor, which removes it from items_, so the loop ends once all
// items are freed.
void TCollection::Clear() {
  while (!items_.empty()) delete items_.back();
}

void TCollection::SetCapacity(int capacity) {
  if (capacity < Count()) throw EListError(Format("List capacity out of bounds (%d)", {capacity}));
  capacity_ = capacity;
}

}  // namespace mirvano
