import java.lang.ref.WeakReference;

// Locals that a method holds while it waits in a call: a local of an ended block goes with its
// last object, one that some path still reads stays.
public class DeadLocals {
  static Object sink;
  static boolean flag;

  static boolean collected(WeakReference<?> ref) throws InterruptedException {
    for (int i = 0; i < 3 && ref.get() != null; i++) {
      System.gc();
      Thread.sleep(5);
    }
    return ref.get() == null;
  }

  static String verdict(boolean collected) {
    return collected ? "collected" : "kept";
  }

  // The last object of a loop's block stays in the block's slot after the loop.
  static void afterLoop() throws Exception {
    WeakReference<?>[] refs = new WeakReference<?>[4];
    for (int i = 0; i < refs.length; i++) {
      String s = new String("text");
      refs[i] = new WeakReference<>(s);
    }
    System.out.println("block local after its loop: " + verdict(collected(refs[3])));
  }

  // The same in an instance method, with a long and a double around the object.
  long count;

  void afterLoopWithWideValues() throws Exception {
    long before = count;
    WeakReference<?> ref = null;
    for (int i = 0; i < 2; i++) {
      double weight = 2.5;
      Object o = new int[16];
      long step = (long) weight;
      ref = new WeakReference<>(o);
      count += step;
    }
    boolean gone = collected(ref);
    System.out.println("block local between long and double: " + verdict(gone) + " "
        + (count - before));
  }

  // Read again after the call.
  static void readAfterCall() throws Exception {
    Object o = new int[16];
    WeakReference<Object> ref = new WeakReference<>(o);
    boolean gone = collected(ref);
    System.out.println("read after the call: " + verdict(gone) + " " + (o == ref.get()));
  }

  // Read only by a handler whose range covers the call.
  static void readByHandler() throws Exception {
    Object o = new int[16];
    WeakReference<Object> ref = new WeakReference<>(o);
    try {
      System.out.println("read by a handler: " + verdict(collected(ref)));
      if (!flag) throw new IllegalStateException();
    } catch (IllegalStateException e) {
      sink = o;
    }
  }

  // Read on the next turn of a loop.
  static void readOnNextTurn() throws Exception {
    Object o = new int[16];
    WeakReference<Object> ref = new WeakReference<>(o);
    for (int i = 0; i < 2; i++) {
      if (i == 1) sink = o;
      else System.out.println("read on the next turn: " + verdict(collected(ref)));
    }
  }

  // Read by one case of a switch after the call.
  static void readBySwitch(int which) throws Exception {
    Object a = new int[16];
    Object b = new int[16];
    WeakReference<Object> refA = new WeakReference<>(a);
    WeakReference<Object> refB = new WeakReference<>(b);
    boolean gone = collected(refA) | collected(refB);
    switch (which) {
      case 0: sink = a; break;
      case 7: sink = b; break;
      default: sink = null;
    }
    System.out.println("read by a switch case: " + verdict(gone) + " " + (sink != null));
  }

  // Many calls that allocate while references sit in locals: every one is read afterwards.
  static int busyLocals() {
    int sum = 0;
    for (int round = 0; round < 200; round++) {
      StringBuilder b = new StringBuilder();
      String x = Integer.toString(round);
      Object[] kept = {x, b};
      for (int k = 0; k < 3; k++) b.append(x).append(k);
      String y = b.toString();
      sum += y.length() + ((String) kept[0]).length() + (kept[1] == b ? 1 : 0);
    }
    return sum;
  }

  // Locals past slot 255, reached through wide loads and stores.
  static void wideSlots() throws Exception {
    long w0 = 0, w1 = 1, w2 = 2, w3 = 3, w4 = 4, w5 = 5, w6 = 6, w7 = 7, w8 = 8, w9 = 9, w10 = 10,
        w11 = 11, w12 = 12, w13 = 13, w14 = 14, w15 = 15, w16 = 16, w17 = 17, w18 = 18, w19 = 19,
        w20 = 20, w21 = 21, w22 = 22, w23 = 23, w24 = 24, w25 = 25, w26 = 26, w27 = 27, w28 = 28,
        w29 = 29, w30 = 30, w31 = 31, w32 = 32, w33 = 33, w34 = 34, w35 = 35, w36 = 36, w37 = 37,
        w38 = 38, w39 = 39, w40 = 40, w41 = 41, w42 = 42, w43 = 43, w44 = 44, w45 = 45, w46 = 46,
        w47 = 47, w48 = 48, w49 = 49, w50 = 50, w51 = 51, w52 = 52, w53 = 53, w54 = 54, w55 = 55,
        w56 = 56, w57 = 57, w58 = 58, w59 = 59, w60 = 60, w61 = 61, w62 = 62, w63 = 63, w64 = 64,
        w65 = 65, w66 = 66, w67 = 67, w68 = 68, w69 = 69, w70 = 70, w71 = 71, w72 = 72, w73 = 73,
        w74 = 74, w75 = 75, w76 = 76, w77 = 77, w78 = 78, w79 = 79, w80 = 80, w81 = 81, w82 = 82,
        w83 = 83, w84 = 84, w85 = 85, w86 = 86, w87 = 87, w88 = 88, w89 = 89, w90 = 90, w91 = 91,
        w92 = 92, w93 = 93, w94 = 94, w95 = 95, w96 = 96, w97 = 97, w98 = 98, w99 = 99, w100 = 100,
        w101 = 101, w102 = 102, w103 = 103, w104 = 104, w105 = 105, w106 = 106, w107 = 107,
        w108 = 108, w109 = 109, w110 = 110, w111 = 111, w112 = 112, w113 = 113, w114 = 114,
        w115 = 115, w116 = 116, w117 = 117, w118 = 118, w119 = 119, w120 = 120, w121 = 121,
        w122 = 122, w123 = 123, w124 = 124, w125 = 125, w126 = 126, w127 = 127;
    WeakReference<?> ref = null;
    Object live = new int[16];
    WeakReference<Object> liveRef = new WeakReference<>(live);
    for (int i = 0; i < 2; i++) {
      Object o = new int[16];
      ref = new WeakReference<>(o);
    }
    boolean gone = collected(ref);
    boolean liveGone = collected(liveRef);
    System.out.println("past slot 255: " + verdict(gone) + ", read later: " + verdict(liveGone)
        + " " + (live != null) + " " + (w0 + w16 + w32 + w48 + w64 + w80 + w96 + w112));
  }

  public static void main(String[] args) throws Exception {
    afterLoop();
    new DeadLocals().afterLoopWithWideValues();
    readAfterCall();
    readByHandler();
    readOnNextTurn();
    readBySwitch(7);
    wideSlots();
    System.out.println("busy locals: " + busyLocals());
  }
}
