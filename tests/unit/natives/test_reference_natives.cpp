// Reference's natives over a test heap: the pending list, registration, and get during
// reference processing; sun.misc.GC's inspection age.
#include <gtest/gtest.h>

#include "heap/gc_fixture.h"
#include "tarvosa/os_thread.h"
#include "tarvosa/vm.h"

extern "C" {
TarvosaObject Tar_java_lang_ref_Reference_pending(TarvosaThreadContext*, int32_t);
void Tar_java_lang_ref_Reference_activate(TarvosaThreadContext*, TarvosaObject);
TarvosaObject Tar_java_lang_ref_Reference_get(TarvosaThreadContext*, TarvosaObject);
int64_t Tar_sun_misc_GC_maxObjectInspectionAge(TarvosaThreadContext*);
}

class ReferenceNatives : public GCTest {};

// Follows a list of two linked through their discovered fields: each call answers the head and
// moves the list to that object's link. After first is taken the head is second, and after second,
// whose link is null, the list is empty and a further call answers null again.
TEST_F(ReferenceNatives, PendingTakesTheListHeadByItsDiscoveredLink) {
  EXPECT_EQ(Tar_java_lang_ref_Reference_pending(ct, 0), nullptr);
  TarvosaObject second = root(0, newReference(CLEANER, NULL, NULL));
  TarvosaObject first = root(1, newReference(CLEANER, NULL, NULL));
  tarvosaGC_setRefField(ct, first, TARVOSA_REFERENCE_DISCOVERED, second);
  heap->pendingList = first;
  EXPECT_EQ(Tar_java_lang_ref_Reference_pending(ct, 0), first);
  EXPECT_EQ(heap->pendingList, second);
  EXPECT_EQ(Tar_java_lang_ref_Reference_pending(ct, 1), second);
  EXPECT_EQ(heap->pendingList, nullptr);
  EXPECT_EQ(Tar_java_lang_ref_Reference_pending(ct, 0), nullptr);
}

TEST_F(ReferenceNatives, ActivateMarksHeapReferencesForDiscovery) {
  TarvosaObject ref = root(0, newReference(WEAK, NULL, NULL));
  TarvosaBlockPlace at = tarvosaGC_blockPlace(heap, ref);
  // Clears the reference bit beforehand, so that finding it set afterwards can only be the work of
  // activate. The other bits of the byte are kept.
  tarvosaGC_setRefByte(at, tarvosaGC_refByte(at) & ~TARVOSA_REFS_REFERENCE);
  int32_t work = heap->extraWorkCounter;
  Tar_java_lang_ref_Reference_activate(ct, ref);
  EXPECT_TRUE(tarvosaGC_refByte(at) & TARVOSA_REFS_REFERENCE);
  // Compared with the value read just before, as building the objects may already have moved the
  // counter.
  EXPECT_EQ(heap->extraWorkCounter, work + 1);
}

// A white referent is hidden only while soft and weak references are being cleared.
TEST_F(ReferenceNatives, GetHidesAWhiteReferentOnlyWhileWeakReferencesAreCleared) {
  TarvosaObject referent = root(0, newNode());
  TarvosaObject ref = root(1, newReference(WEAK, referent, NULL));
  struct {
    bool white;
    int32_t weakCleared;
    bool hidden;
  } cases[] = {{true, 1, false}, {true, 0, true}, {false, 0, false}};
  for (const auto& c : cases) {
    // The colour is put back at the end of each round, so every case starts from the one the
    // allocation gave.
    TarvosaWord saved = referent[TARVOSAGC_HEAD_COLOR];
    // A case that needs a referent that is not white changes the colour only if it happens to be
    // white; flipping the lowest bit gives a value that surely differs from heap->white.
    if (c.white) referent[TARVOSAGC_HEAD_COLOR] = heap->white;
    else if (saved == heap->white) referent[TARVOSAGC_HEAD_COLOR] = heap->white ^ 1;
    heap->weakCleared = c.weakCleared;
    EXPECT_EQ(Tar_java_lang_ref_Reference_get(ct, ref), c.hidden ? nullptr : referent);
    referent[TARVOSAGC_HEAD_COLOR] = saved;
  }
  // The last case leaves the flag at 0, the state in which get hides white referents; 1 ends that
  // for whatever runs on this heap afterwards.
  heap->weakCleared = 1;
}

TEST_F(ReferenceNatives, InspectionAgeCountsFromTheOlderWakeUp) {
  // Read before the native reads the clock, so the age cannot come out below 5000. The two
  // wake-ups lie 5000 and 100 ms back; counting from the newer one would give about 100 and fail.
  // The upper bound is wide enough for a slow run.
  int64_t now = tarvosaTime_relativeTimeMillisNoCt(ct->vm);
  heap->inspectionTimes[0] = now - 5000;
  heap->inspectionTimes[1] = now - 100;
  int64_t age = Tar_sun_misc_GC_maxObjectInspectionAge(ct);
  EXPECT_GE(age, 5000);
  EXPECT_LT(age, 60000);
}
