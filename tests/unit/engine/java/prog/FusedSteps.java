package prog;

// Instructions that the class reader and the builder fuse with the ones after them: an element of
// the receiver's array at an index in locals 1 to 3 (every element type, and after dup2 in a
// compound assignment), a double local with the arithmetic after it, and arithmetic whose result
// a dstore or a dastore takes; a loop's test and step, a double constant before a double local,
// a double compared with zero, and an array local's element at an int local plus a constant.
// Each element shape also meets a null array, an index out of range and a block-tree array, and
// must then throw from the same instruction as alone. A field of local 0's field, of each kind; a
// field of each reference local; an int field plus or minus a constant; an element of an array on
// the stack at an int local.
final class FusedSteps {
  static final class Link {
    int word = 7;
    long pair = -3L << 33;
    double real = 2.5;
    byte small = -5;
    char letter = '\uffee';
    short half = -300;
    boolean flag = true;
    String name = "link";
    Link next;

    Link(Link next) {
      this.next = next;
    }
  }

  int[] ints = {10, -20, 30};
  long[] longs = {1L << 40, -7, 9};
  float[] floats = {1.5f, -0.25f, 3};
  double[] doubles = {0.5, -1.25, 8};
  byte[] bytes = {-1, 2, -128};
  boolean[] flags = {true, false, true};
  char[] chars = {'a', '\uffff', 'z'};
  short[] shorts = {-32768, 5, 32767};
  String[] refs = {"r0", "r1", "r2"};
  double[] tree = new double[9000];
  double[] none;
  Link link = new Link(new Link(null));
  Link empty;
  int count = 40;

  // this.link.<field> for every kind of field, and a chain one deeper.
  void chains() {
    Out.print(link.word);
    Out.print(' ');
    Out.print(link.pair);
    Out.print(' ');
    Out.print(link.real);
    Out.print(' ');
    Out.print(link.small);
    Out.print(' ');
    Out.print((int) link.letter);
    Out.print(' ');
    Out.print(link.half);
    Out.print(' ');
    Out.print(link.flag);
    Out.print(' ');
    Out.print(link.name);
    Out.print(' ');
    Out.print(link.next.word + link.next.half);
    Out.print(' ');
    Out.print(link.next.next == null);
    Out.println();
  }

  // l.next.word with l in local 0; the getfield of a null object throws as alone.
  static int nextWord(Link l) {
    return l.next.word;
  }

  void chainFailures() {
    try {
      Out.print(empty.word);
    } catch (NullPointerException e) {
      Out.caught("second getfield", e);
    }
    try {
      nextWord(link.next);
    } catch (NullPointerException e) {
      Out.caught("next null", e);
    }
    try {
      nextWord(null);
    } catch (NullPointerException e) {
      Out.caught("local 0 null", e);
    }
    Out.print(nextWord(link));
    Out.println();
  }

  void elements(int i, int j, int k) {
    Out.print(ints[i] + ints[j] * ints[k]);
    Out.print(' ');
    Out.print(longs[i] + longs[j] - longs[k]);
    Out.print(' ');
    Out.print(floats[i] * floats[j]);
    Out.print(' ');
    Out.print(doubles[i] - doubles[j]);
    Out.print(' ');
    Out.print(doubles[k] / doubles[j]);
    Out.print(' ');
    Out.print(bytes[i] + bytes[k]);
    Out.print(' ');
    Out.print(flags[j]);
    Out.print(' ');
    Out.print((int) chars[j]);
    Out.print(' ');
    Out.print(shorts[k]);
    Out.print(' ');
    Out.print(refs[k]);
    Out.println();
  }

  void compound(int i, int j) {
    doubles[i] -= doubles[j] * 2;
    doubles[j] += 0.125;
    tree[8999] += doubles[i];
    tree[i] = doubles[i] * doubles[j];
    Out.print(doubles[i]);
    Out.print(' ');
    Out.print(doubles[j]);
    Out.print(' ');
    Out.print(tree[8999] + tree[i]);
    Out.println();
  }

  // a in locals 0-1, b 2-3, c 4-5, d 6-7; each result goes to a local by dstore_<n> or dstore.
  static void locals(double a, double b, double c, double d) {
    double sum = (a + b) * (c - d);
    double quotient = c / d - a;
    double difference = a - b;
    double square = d * d;
    Out.print(sum);
    Out.print(' ');
    Out.print(quotient);
    Out.print(' ');
    Out.print(difference);
    Out.print(' ');
    Out.print(square);
    Out.print(' ');
    Out.print(b / (a - a));
    Out.println();
  }

  // Quotients and remainders into locals by dstore and dstore_<n>.
  static void quotients(double c, double d) {
    double ratio = c / (d + 1);
    double rest = c % (d + 1);
    d = c % ratio;
    c = rest / (d - 1);
    Out.print(ratio);
    Out.print(' ');
    Out.print(rest);
    Out.print(' ');
    Out.print(d);
    Out.print(' ');
    Out.print(c);
    Out.println();
  }

  // Results into locals 1 to 3 by dstore_<n>.
  static double shortLocals(int n) {
    double x = n * 0.5;
    x = x * x;
    double y;
    y = x - 1;
    return x / y;
  }

  void store(double[] target, int i, double a, double b) {
    target[i] = a * b + 1;
  }

  void failures(int i, int big) {
    try {
      Out.print(ints[big]);
    } catch (ArrayIndexOutOfBoundsException e) {
      Out.caught("iaload", e);
    }
    try {
      doubles[big] -= 1;
    } catch (ArrayIndexOutOfBoundsException e) {
      Out.caught("dup2 daload", e);
    }
    try {
      none[i] += 1;
    } catch (NullPointerException e) {
      Out.caught("dup2 null", e);
    }
    try {
      Out.print(none[i] - 1);
    } catch (NullPointerException e) {
      Out.caught("daload null", e);
    }
    try {
      store(doubles, big, 2, 3);
    } catch (ArrayIndexOutOfBoundsException e) {
      Out.caught("dastore", e);
    }
    try {
      store(null, i, 2, 3);
    } catch (NullPointerException e) {
      Out.caught("dastore null", e);
    }
    store(tree, 4500, 2, 3);
    Out.print(tree[4500]);
    Out.println();
  }

  static double half(double v) {
    return v * 0.5;
  }

  // Many rounds in one frame, with a call in each: a step that left slots behind would overflow
  // the stack.
  static double rounds(double[] target) {
    double x = 0;
    for (int k = 0; k < 20000; k++) {
      x = half(x) + k;
      target[k & 1] = half(x) + 1;
    }
    return x + target[0] + target[1];
  }

  static double[][] made = new double[64][];

  // A new array in the field and enough allocation for collections to run: the old array is
  // then held by the operand stack alone.
  double churn() {
    doubles = new double[3];
    for (int k = 0; k < 5000; k++) made[k % made.length] = new double[3];
    return 1;
  }

  // The element store lands in the old array, which must still be alive: no array the
  // collections made has a value other than zero.
  void refill(int i) {
    doubles[i] += churn();
    double sum = 0;
    for (double[] a : made) sum += a[0] + a[1] + a[2];
    Out.print(sum);
    Out.println();
  }

  // Loop tests (an int local in local 0 to 3 or above against a constant from -1 to 5 or an int
  // local, by each condition, signed) and loop steps (iinc before goto), each run as one step:
  // a step that wraps past the largest int, negative and wide increments.
  static int loops(int n, int m) {
    int count = 0, low = n - 1, high = m;
    for (int i = 0; i < 5; i++) count += i;
    for (int i = 5; i > -1; i -= 2) count = count * 3 + i;
    for (int k = n; k <= high; k++) count ^= k << k;
    for (int k = -3; k < n; k++) count += 100;
    for (int k = m; k >= n; k -= 128) count += k;
    for (int k = 0; k != m; k++) count++;
    for (; low < high; low += 50) count += 3;
    for (; n < m; n += 99) count -= 5;
    for (; m > 1; m -= 77) count += m;
    if (count == 4) count += 1000;
    if (count != -1) count += 10000;
    for (int k = 0; k < 5000; k += 1000) count += k;
    for (int w = Integer.MAX_VALUE - 2; w >= 3; w++) count += 1 << 20;
    for (int i = 0; i <= 3; i++) {
      if (i == 1) continue;
      count = count * 7 + i;
    }
    return count;
  }

  // Newton's root, each round a double constant before a double local (locals 2 and 6).
  static double root(double a, int rounds) {
    double r = a;
    for (int i = 0; i < rounds; i++) r = 0.5 * (r + a / r);
    double half = r;
    return 0.25 * (half + r);
  }

  // A double against zero by each condition javac writes: dcmpl before ifle, iflt, ifne, ifeq,
  // ifgt and ifge, dcmpg before ifge, ifgt, iflt and ifle. One bit per test.
  static int zeroTests(double v) {
    int bits = 0;
    if (v > 0) bits |= 1;
    if (v >= 0) bits |= 2;
    if (v < 0) bits |= 4;
    if (v <= 0) bits |= 8;
    if (v == 0) bits |= 16;
    if (v != 0) bits |= 32;
    if (!(v < 0)) bits |= 64;
    if (!(v <= 0)) bits |= 128;
    if (!(v > 0)) bits |= 256;
    if (!(v >= 0)) bits |= 512;
    return bits;
  }

  // a[i] and a[i + k] with the array in a local above 3 (aload with its operand), the index in
  // an int local of each form and k from -1 to 5, for each element type that pushes one word.
  // i + -1 keeps javac's iconst_m1 and iadd.
  static int localElements(int i, int j, int k, int m, byte[] b, char[] c, short[] s, int[] w,
                           float[] f, boolean[] z, int n) {
    int sum = b[i] + b[j + 1] + 10 * b[n + -1];
    sum = sum * 3 + c[k + 2] + c[m] + c[n + 5];
    sum = sum * 5 + s[m + 3] + s[n] + s[i + 4];
    sum = sum * 7 + w[j] + w[k + 1] + w[n + 2];
    sum = sum * 11 + (int) (f[i + 3] * f[n]);
    return z[j + 2] && !z[n] ? sum : -sum;
  }

  // The element load throws as alone: a null array, an index past the end, below zero and a sum
  // that wraps past the largest int.
  static void elementFailures(int i, int big, int max, int unused, byte[] none, char[] c,
                              int[] w) {
    try {
      Out.print(none[i]);
    } catch (NullPointerException e) {
      Out.caught("baload null", e);
    }
    try {
      Out.print(none[i + 1]);
    } catch (NullPointerException e) {
      Out.caught("baload null sum", e);
    }
    try {
      Out.print(c[big]);
    } catch (ArrayIndexOutOfBoundsException e) {
      Out.caught("caload", e);
    }
    try {
      Out.print(w[i + -1]);
    } catch (ArrayIndexOutOfBoundsException e) {
      Out.caught("iaload below", e);
    }
    try {
      Out.print(w[max + 1]);
    } catch (ArrayIndexOutOfBoundsException e) {
      Out.caught("iaload wrapped", e);
    }
    Out.println();
  }

  // Elements of block-tree arrays at an index and at a sum.
  static void treeElements(int last, int unused1, int unused2, int unused3, byte[] b, char[] c,
                           short[] s, int[] w) {
    Out.print(b[last] + b[last + -4] + c[last] + c[last + -3] + s[last] + s[last + -2]);
    Out.print(' ');
    Out.print(w[last] - w[last + -1]);
    Out.println();
  }

  // a[i] of long and double arrays in a local above 3; an index past the end and a null array
  // throw from the element load as alone.
  static void pairElements(int i, int big, int unused2, int unused3, long[] l, double[] d,
                           double[] none) {
    Out.print(l[i]);
    Out.print(' ');
    Out.print(d[i]);
    Out.println();
    try {
      Out.print(l[big]);
    } catch (ArrayIndexOutOfBoundsException e) {
      Out.caught("laload", e);
    }
    try {
      Out.print(none[i]);
    } catch (NullPointerException e) {
      Out.caught("daload null", e);
    }
  }

  static void arrayLocals() {
    byte[] b = {-1, 2, -128, 127, 0, 9};
    char[] c = {'a', '\uffff', 'z', 0x8000, '0', '1', '2', '3'};
    short[] s = {-32768, 5, 32767, -1, 300, 7, -300, 11};
    int[] w = {10, -20, 30, Integer.MIN_VALUE, 7};
    float[] f = {1.5f, -0.25f, 3, 4, 0.5f, -6};
    boolean[] z = {true, false, true, false};
    Out.print(localElements(0, 1, 2, 3, b, c, s, w, f, z, 1));
    Out.print(' ');
    Out.print(localElements(2, 0, 1, 1, b, c, s, w, f, z, 2));
    Out.println();
    elementFailures(0, 8, Integer.MAX_VALUE, 0, null, c, w);
    int n = 10000;
    byte[] tb = new byte[n];
    char[] tc = new char[n];
    short[] ts = new short[n];
    int[] tw = new int[n];
    for (int k = n - 5; k < n; k++) {
      tb[k] = (byte) (k * 37);
      tc[k] = (char) (k * 1001);
      ts[k] = (short) (k * 999);
      tw[k] = k * 123457;
    }
    treeElements(n - 1, 0, 0, 0, tb, tc, ts, tw);
    pairElements(1, 3, 0, 0, new long[] {5L << 40, -9, 77}, new double[] {0.5, -1.25, 8}, null);
  }

  // a[i] with the array on the stack (a field, an element of an array of arrays) and the index in
  // a local above 3, for each element type, and of a block-tree array. The element load throws as
  // alone: a null array, an index past the end and below zero.
  void stackElements(int unused1, int unused2, int unused3, int i, int big, int below) {
    Out.print(ints[i] + bytes[i] + chars[i] + shorts[i] + (flags[i] ? 1 : 0));
    Out.print(' ');
    Out.print(longs[i]);
    Out.print(' ');
    Out.print(floats[i]);
    Out.print(' ');
    int last = tree.length - 1;
    tree[i] = 2.5;
    tree[last] = -0.75;
    Out.print(tree[i]);
    Out.print(' ');
    Out.print(refs[i]);
    double[][] rows = {doubles, tree};
    Out.print(' ');
    Out.print(rows[i][i] + rows[i][last]);
    Out.println();
    try {
      Out.print(none[i]);
    } catch (NullPointerException e) {
      Out.caught("stack daload null", e);
    }
    try {
      Out.print(refs[big]);
    } catch (ArrayIndexOutOfBoundsException e) {
      Out.caught("stack aaload", e);
    }
    try {
      Out.print(chars[below]);
    } catch (ArrayIndexOutOfBoundsException e) {
      Out.caught("stack caload below", e);
    }
    try {
      Out.print(rows[big][i]);
    } catch (ArrayIndexOutOfBoundsException e) {
      Out.caught("stack rows", e);
    }
  }

  // A field of the object in aload_1 to aload_3 and aload 4, of each kind.
  static long localFields(int unused, Link b, Link c, Link d, Link e) {
    return b.word + c.pair + (long) d.real + (e.name != null ? 1 : 0) + b.small + c.half
        + (d.flag ? 1 : 0) + e.letter;
  }

  // A null local throws from its getfield as alone.
  static void localFieldFailures(Link l) {
    Link[][] rows = {{null, l, l, l}, {l, l, null, l}, {l, l, l, null}};
    for (int k = 0; k < rows.length; k++) {
      try {
        localFields(0, rows[k][0], rows[k][1], rows[k][2], rows[k][3]);
      } catch (NullPointerException e) {
        Out.caught("null local", e);
      }
    }
  }

  // this.count += k, wrapping at the int bounds.
  void counts() {
    count++;
    count += 5;
    count--;
    count -= 3;
    Out.print(count);
    Out.print(' ');
    count = Integer.MAX_VALUE;
    count++;
    Out.print(count);
    Out.print(' ');
    count -= 2;
    Out.print(count);
    Out.println();
  }

  // l.word += k with l in local 0; a null l throws from the getfield as alone.
  static int bump(Link l) {
    l.word++;
    l.word -= 4;
    return l.word;
  }

  // Two arrays of the receiver, each element raised in place: the second's field is read for the
  // first time after the first's element step, and each store lands in its own array.
  static final class Twins {
    double[] first = {1, 2};
    double[] second = {10, 20};

    double firstOf(int i) {
      return first[i];
    }

    void raise(int i) {
      first[i] += 1;
      second[i] += 2;
    }
  }

  // The receiver's array in each element step: read by a no-heap thread it throws from the
  // getfield as alone (the test's error class stands in for the no-heap one); read by any other
  // thread it loads.
  double element(int i) {
    return doubles[i];
  }

  double difference(int i, double d) {
    return d - doubles[i];
  }

  double increment(int i) {
    doubles[i] += 1;
    return i;
  }

  static int noHeapElements() {
    FusedSteps f = new FusedSteps();
    for (int step = 0; step < 3; step++) {
      for (int noHeap = 0; noHeap < 2; noHeap++) {
        try {
          Out.noHeap(noHeap == 1);
          double d = step == 0 ? f.element(1) : step == 1 ? f.difference(2, 0.5) : f.increment(0);
          Out.noHeap(false);
          Out.print(d);
          Out.println();
        } catch (Error e) {
          Out.noHeap(false);
          Out.caught("no-heap", e);
        }
      }
    }
    Out.print(f.doubles[0]);
    Out.println();
    return 0;
  }

  static int main() {
    FusedSteps f = new FusedSteps();
    f.elements(0, 1, 2);
    f.elements(2, 0, 1);
    f.compound(0, 1);
    f.compound(2, 0);
    locals(1.5, -2, 10, 4);
    quotients(10, 3);
    Out.print(shortLocals(5));
    Out.println();
    f.failures(1, 3);
    Out.print(rounds(f.doubles));
    Out.println();
    f.refill(2);
    Out.print(loops(2, 300));
    Out.print(' ');
    Out.print(loops(-5, 2));
    Out.print(' ');
    Out.print(root(2, 6));
    Out.print(' ');
    Out.print(root(Double.NaN, 3));
    Out.print(' ');
    Out.print(root(-0.0, 0));
    Out.println();
    double[] signs = {1.5, -2, 0.0, -0.0, Double.NaN, -Double.MIN_VALUE};
    for (int k = 0; k < signs.length; k++) {
      if (k > 0) Out.print(' ');
      Out.print(zeroTests(signs[k]));
    }
    Out.println();
    arrayLocals();
    f.stackElements(0, 0, 0, 1, 3, -1);
    f.chains();
    f.chainFailures();
    Out.print(localFields(0, f.link, f.link.next, f.link, f.link.next));
    Out.println();
    localFieldFailures(f.link);
    f.counts();
    Out.print(bump(f.link));
    Out.println();
    try {
      bump(null);
    } catch (NullPointerException e) {
      Out.caught("bump null", e);
    }
    Twins t = new Twins();
    t.firstOf(0);
    t.raise(1);
    Out.print(t.first[1]);
    Out.print(' ');
    Out.print(t.second[1]);
    Out.println();
    return f.ints[1];
  }
}
