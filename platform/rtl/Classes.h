// Lists of the platform: a pointer list, string lists with name=value lines,
// delimited texts, sorting and change notification, and owned collections of
// items.
#pragma once

#include <functional>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace mirvano {

using TNotifyEvent = std::function<void(TObject* Sender)>;

// "List index out of bounds (%d)", "String list does not allow duplicates",
// "Operation not allowed on sorted list".
MIRVANO_DECLARE_EXCEPTION(EStringListError, EListError);

// A list of untyped pointers that grows like the platform's (by 4 up to 8
// items, by 16 up to 64, then by a quarter).
class TList : public TObject {
 public:
  MIRVANO_CLASS_NAME(TList)
  int Add(void* item);
  void Insert(int index, void* item);
  void Delete(int index);
  // Removes the first occurrence; answers its former position or -1.
  int Remove(void* item);
  int IndexOf(void* item) const;
  void Clear();
  void Exchange(int a, int b);
  void Move(int from, int to);
  int Count() const { return static_cast<int>(items_.size()); }
  // Lowering the capacity below Count raises EListError.
  int Capacity() const { return capacity_; }
  void SetCapacity(int capacity);
  // Out-of-range positions raise EListError "List index out of bounds (%d)".
  void* Items(int index) const;
  void SetItems(int index, void* item);
  void* First() const { return Items(0); }
  void* Last() const { return Items(Count() - 1); }

 private:
  void Grow();
  void Check(int index) const;
  std::vector<void*> items_;
  int capacity_ = 0;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

// Abstract list of text lines, each with an object reference.
class TStrings : public TObject {
 public:
  ~TStrings() override;
  MIRVANO_CLASS_NAME(TStrings)

  virtual int Count() const = 0;
  virtual String Get(int index) const = 0;
  virtual void Put(int index, const String& s);
  virtual TObject* GetObject(int index) const;
  virtual void PutObject(int index, TObject* object);
  virtual void Insert(int index, const String& s) = 0;
  virtual void InsertObject(int index, const String& s, TObject* object);
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;
  virtual int Add(const String& s);
  virtual int AddObject(const String& s, TObject* object);
  void Append(const String& s) { Add(s); }
  void AddStrings(const TStrings& other);
  // Copies lines, objects and the delimiters of `other`.
  virtual void Assign(const TStrings& other);
  virtual int IndexOf(const String& s) const;
  int IndexOfName(const String& name) const;
  int IndexOfObject(const TObject* object) const;
  virtual void Exchange(int a, int b);
  void Move(int from, int to);
  bool Equals(const TStrings& other) const;

  String Strings(int index) const { return Get(index); }
  void SetStrings(int index, const String& s) { Put(index, s); }
  String operator[](int index) const { return Get(index); }
  TObject* Objects(int index) const { return GetObject(index); }
  void SetObjects(int index, TObject* object) { PutObject(index, object); }

  // Name=value lines. Names(i) is empty for a line without the separator.
  String Names(int index) const;
  String Values(const String& name) const;
  // An empty value deletes the line; a new name adds a line.
  void SetValues(const String& name, const String& value);
  String ValueFromIndex(int index) const;
  void SetValueFromIndex(int index, const String& value);

  // Every line followed by LineBreak. Setting splits at CR LF, CR and LF.
  String Text() const;
  void SetText(const String& text);
  // Delimited lines: a line holding a blank or control character (not with
  // StrictDelimiter), the quote or the delimiter is quoted, quotes doubled.
  String DelimitedText() const;
  void SetDelimitedText(const String& text);
  // DelimitedText with ',' and '"' and without StrictDelimiter.
  String CommaText() const;
  void SetCommaText(const String& text);

  char Delimiter = ',';
  char QuoteChar = '"';
  char NameValueSeparator = '=';
  bool StrictDelimiter = false;
  String LineBreak = "\r\n";

  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }

  // Compares two lines as the list's searches do.
  virtual int CompareStrings(const String& a, const String& b) const;

 protected:
  virtual void SetUpdateState(bool updating);
  [[noreturn]] void Error(const char* message, int index) const;

 private:
  int updateCount_ = 0;
};

class TStringList : public TStrings {
 public:
  TStringList() = default;
  explicit TStringList(bool ownsObjects) : OwnsObjects(ownsObjects) {}
  ~TStringList() override;
  TStringList(const TStringList&) = delete;
  TStringList& operator=(const TStringList&) = delete;
  MIRVANO_CLASS_NAME(TStringList)

  int Count() const override { return static_cast<int>(items_.size()); }
  String Get(int index) const override;
  void Put(int index, const String& s) override;
  TObject* GetObject(int index) const override;
  void PutObject(int index, TObject* object) override;
  // On a sorted list Insert raises "Operation not allowed on sorted list".
  void Insert(int index, const String& s) override;
  void InsertObject(int index, const String& s, TObject* object) override;
  void Delete(int index) override;
  void Clear() override;
  int Add(const String& s) override { return AddObject(s, nullptr); }
  int AddObject(const String& s, TObject* object) override;
  int IndexOf(const String& s) const override;
  // Swaps two lines with their objects (allowed on a sorted list too).
  void Exchange(int a, int b) override;
  int CompareStrings(const String& a, const String& b) const override;

  // Binary search of a sorted list: true when found; `index` is the first
  // match or the insertion point.
  bool Find(const String& s, int& index) const;
  void Sort();
  void CustomSort(const std::function<int(TStringList&, int, int)>& compare);

  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted);
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool caseSensitive);
  int Capacity() const { return capacity_; }

  TDuplicates Duplicates = dupIgnore;
  // Delete, Clear and the destructor free the objects.
  bool OwnsObjects = false;
  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  void SetUpdateState(bool updating) override;
  virtual void Changed();
  virtual void Changing();

 private:
  struct TItem {
    String Text;
    TObject* Object = nullptr;
  };
  void InsertItem(int index, const String& s, TObject* object);
  void Check(int index) const;
  std::vector<TItem> items_;
  int capacity_ = 0;
  bool sorted_ = false;
  bool caseSensitive_ = false;
};

class TCollection;

// An item that joins its collection on construction and leaves it on
// destruction; the collection frees the items it holds.
class TCollectionItem : public TObject {
 public:
  explicit TCollectionItem(TCollection* collection);
  ~TCollectionItem() override;
  MIRVANO_CLASS_NAME(TCollectionItem)

  TCollection* Collection() const { return collection_; }
  void SetCollection(TCollection* collection);
  int Index() const;
  int ID() const { return id_; }

 private:
  friend class TCollection;
  TCollection* collection_ = nullptr;
  int id_ = 0;
};

class TCollection : public TObject {
 public:
  TCollection() = default;
  ~TCollection() override;
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;
  MIRVANO_CLASS_NAME(TCollection)

  int Count() const { return static_cast<int>(items_.size()); }
  // Out-of-range positions raise EListError "List index out of bounds (%d)".
  TCollectionItem* Items(int index) const;
  // Frees the item at `index`.
  void Delete(int index);
  // Frees every item, last first.
  void Clear();
  int Capacity() const { return capacity_; }
  // Lowering it below Count raises EListError.
  void SetCapacity(int capacity);
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate() {
    if (updateCount_ > 0) --updateCount_;
  }

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* item);
  void RemoveItem(TCollectionItem* item);
  std::vector<TCollectionItem*> items_;
  int capacity_ = 0;
  int nextId_ = 0;
  int updateCount_ = 0;
};

// The platform's growth step for a list of `capacity`.
int GrowDelta(int capacity);

}  // namespace mirvano
