package jni;

// Methods of every result type for the call tests: the argument k picks the result.
public class CallValues {
    public static int staticLast;
    public static int ran;
    public int last;
    public int built;

    static {
        staticLast = -1;
    }

    public CallValues() {}

    public CallValues(int k, long j) {
        built = k + (int) (j >> 32);
    }

    public CallValues(boolean fail) {
        if (fail) throw new IllegalStateException();
    }

    public Object o(int k) { return (k & 1) != 0 ? this : null; }
    public boolean z(int k) { return (k & 1) != 0; }
    public byte b(int k) { return (byte) (k - 30); }
    public char c(int k) { return (char) (k - 30); }
    public short s(int k) { return (short) (k - 30); }
    public int i(int k) { return k * 1000; }
    public long j(int k) { return ((long) k << 32) | 2; }
    public float f(int k) { return k + 0.5f; }
    public double d(int k) { return k + 0.25; }
    public void v(int k) { last = k; }

    public static Object so(int k) { return (k & 1) != 0 ? new CallValues() : null; }
    public static boolean sz(int k) { return (k & 1) != 0; }
    public static byte sb(int k) { return (byte) (k - 30); }
    public static char sc(int k) { return (char) (k - 30); }
    public static short ss(int k) { return (short) (k - 30); }
    public static int si(int k) { return k * 1000; }
    public static long sj(int k) { return ((long) k << 32) | 2; }
    public static float sf(int k) { return k + 0.5f; }
    public static double sd(int k) { return k + 0.25; }
    public static void sv(int k) { staticLast = k; }

    public int last() { return last; }
    public int built() { return built; }
    public static int staticLast() { return staticLast; }

    public long fails(int k) { throw new IllegalStateException(); }

    // Pushed, never run.
    static void every(boolean z, byte b, char c, short s, int i, float f, long j, double d,
                      Object l, int[] a) {}
    static void ji(long j, int i) {}
    static void z1(boolean z) {}
    static void b1(byte b) {}
    static void c1(char c) {}
    static void s1(short s) {}
}
