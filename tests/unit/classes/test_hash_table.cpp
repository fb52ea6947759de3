// Hash tables: lookups through colliding and wrapping probe chains, growth, the order of adding,
// and keys that name nothing.
#include "classes_fixture.h"
#include "tarvosa/hash_table.h"

namespace {

// Elements are records holding their number in word 3; keys are numbers.
TarvosaObject boxed(ClassesVM& v, int32_t n) {
  // The reference mask 0 marks no word as a reference, so the plain number put into word 3 is not
  // taken for a pointer.
  TarvosaObject o = v.keep(tarvosaAlloc_allocObject(v.ct, 0, 4));
  tarvosaGC_setField(o, 3, static_cast<TarvosaWord>(n));
  return o;
}
int32_t valueOf(TarvosaObject o) { return static_cast<int32_t>(tarvosaGC_getField(o, 3)); }
int32_t holds(TarvosaThreadContext*, const void* key, TarvosaObject element) {
  return valueOf(element) == *static_cast<const int32_t*>(key);
}

}  // namespace

TEST_F(ClassesTest, HashTablesFindEveryElementThroughCollisionsAndGrowth) {
  struct Case {
    const char* what;
    uint32_t (*hash)(int32_t n);
  };
  // The third hash gives 0xFFFFFFFF for even n and 0xFFFFFFFE for odd n, so 40 keys share two hash
  // values; the second puts all of them on 7, which leaves telling them apart to holds.
  const Case cases[] = {
      {"spread", [](int32_t n) { return static_cast<uint32_t>(n) * 2654435761u; }},
      {"one chain", [](int32_t) { return 7u; }},
      {"chains wrapping past the last slot", [](int32_t n) { return 0xFFFFFFFFu - (n & 1); }},
  };
  for (const Case& c : cases) {
    TarvosaObject table = v.keep(tarvosaHashTable_new(ct, 4));
    ASSERT_NE(table, nullptr);
    for (int32_t n = 0; n < 40; n++) {
      TarvosaObject found = NULL;
      // The position is good for the add that directly follows; each round probes again because an
      // add may have made the table grow.
      int32_t at = tarvosaHashTable_probe(ct, table, &n, c.hash(n), holds, &found);
      ASSERT_EQ(found, nullptr) << c.what << " " << n;
      ASSERT_EQ(tarvosaHashTable_addAt(ct, table, at, c.hash(n), boxed(v, n)), 0) << c.what;
    }
    EXPECT_EQ(tarvosaHashTable_size(table), 40) << c.what;
    for (int32_t n = 0; n < 40; n++) {
      TarvosaObject found = tarvosaHashTable_find(ct, table, &n, c.hash(n), holds);
      ASSERT_NE(found, nullptr) << c.what << " " << n;
      EXPECT_EQ(valueOf(found), n) << c.what;
      EXPECT_EQ(valueOf(tarvosaHashTable_entryAt(table, n)), n) << c.what << ": order of adding";
    }
    // These keys lie outside 0 to 39, yet with the constant hash they land on the occupied chain,
    // so the search must pass elements that do not match and still end.
    for (int32_t missing : {-1, 40, 1000})
      EXPECT_EQ(tarvosaHashTable_find(ct, table, &missing, c.hash(missing), holds), nullptr)
          << c.what << " " << missing;
  }
}

TEST_F(ClassesTest, HashTablesFindOrAddKeepTheFirstElementOfAKey) {
  TarvosaObject table = v.keep(tarvosaHashTable_new(ct, 8));
  int32_t key = 5;
  // Two records with the same number: comparing pointers is what shows which of them the table
  // kept.
  TarvosaObject first = boxed(v, 5), second = boxed(v, 5);
  EXPECT_EQ(tarvosaHashTable_findOrAddLocked(ct, table, &key, 5, holds, first), first);
  EXPECT_EQ(tarvosaHashTable_findOrAddLocked(ct, table, &key, 5, holds, second), first);
  EXPECT_EQ(tarvosaHashTable_size(table), 1);
}
