/*
 * Math.sqrt, StrictMath.sqrt, abs, min, max and the raw bit conversions of Float and Double,
 * called as static methods, against the class library's own code run through reflection, on
 * NaNs with payloads and signs, zeros of both signs, infinities, subnormals and the ends of the
 * integer ranges. Results are compared bit for bit.
 */
import java.lang.reflect.Method;

public class MathInPlace {
    static final double[] DOUBLES = {
        0.0, -0.0, 1.0, -1.0, 2.0, 0.5, 3.0, 1.0 / 3, 1e300, -1e-300, 1e-310, -1e-310,
        Double.MIN_VALUE, -Double.MIN_VALUE, Double.MIN_NORMAL, Math.nextDown(Double.MIN_NORMAL),
        Double.MAX_VALUE, -Double.MAX_VALUE, Double.POSITIVE_INFINITY, Double.NEGATIVE_INFINITY,
        Double.NaN, Double.longBitsToDouble(0x7ff0000000000001L),
        Double.longBitsToDouble(0xfff8000000000123L), Double.longBitsToDouble(0xfff0000000000abcL),
    };
    static final float[] FLOATS = {
        0.0f, -0.0f, 1.0f, -1.0f, 2.0f, 0.5f, 3.0f, 1.0f / 3, 1e30f, -1e-30f, 1e-40f, -1e-40f,
        Float.MIN_VALUE, -Float.MIN_VALUE, Float.MIN_NORMAL, Math.nextDown(Float.MIN_NORMAL),
        Float.MAX_VALUE, -Float.MAX_VALUE, Float.POSITIVE_INFINITY, Float.NEGATIVE_INFINITY,
        Float.NaN, Float.intBitsToFloat(0x7f800001), Float.intBitsToFloat(0xffc00123),
        Float.intBitsToFloat(0xff800abc),
    };
    static final int[] INTS = {0, 1, -1, 42, -42, Integer.MAX_VALUE, Integer.MIN_VALUE,
                               Integer.MIN_VALUE + 1, 0x7f800001, 0xffc00123};
    static final long[] LONGS = {0, 1, -1, 42, -42, Long.MAX_VALUE, Long.MIN_VALUE,
                                 Long.MIN_VALUE + 1, 0x7ff0000000000001L, 0xfff8000000000123L};

    static int failures;

    static Object library(Class<?> c, String name, Class<?> type, Object... args) throws Exception {
        Class<?>[] types = new Class<?>[args.length];
        java.util.Arrays.fill(types, type);
        Method m = c.getMethod(name, types);
        return m.invoke(null, args);
    }

    static long bits(Object value) {
        if (value instanceof Double) return Double.doubleToRawLongBits((Double) value);
        if (value instanceof Float) return Float.floatToRawIntBits((Float) value);
        return ((Number) value).longValue();
    }

    static void check(String what, Object args, long inPlace, Object expected) {
        if (inPlace != bits(expected)) {
            failures++;
            System.out.println("FAIL " + what + " " + args + ": " + Long.toHexString(inPlace)
                               + ", the library's " + Long.toHexString(bits(expected)));
        }
    }

    static String hex(double d) {
        return Long.toHexString(Double.doubleToRawLongBits(d));
    }

    static String hex(float f) {
        return Integer.toHexString(Float.floatToRawIntBits(f));
    }

    public static void main(String[] args) throws Exception {
        Class<?> d = double.class, f = float.class, i = int.class, l = long.class;
        for (double a : DOUBLES) {
            Object sqrt = library(StrictMath.class, "sqrt", d, a);
            check("Math.sqrt", hex(a), Double.doubleToRawLongBits(Math.sqrt(a)), sqrt);
            check("StrictMath.sqrt", hex(a), Double.doubleToRawLongBits(StrictMath.sqrt(a)), sqrt);
            Object abs = library(Math.class, "abs", d, a);
            check("Math.abs(D)", hex(a), Double.doubleToRawLongBits(Math.abs(a)), abs);
            check("StrictMath.abs(D)", hex(a), Double.doubleToRawLongBits(StrictMath.abs(a)), abs);
            check("doubleToRawLongBits", hex(a), Double.doubleToRawLongBits(a),
                  library(Double.class, "doubleToRawLongBits", d, a));
            for (double b : DOUBLES) {
                String pair = hex(a) + "," + hex(b);
                check("Math.min(DD)", pair, Double.doubleToRawLongBits(Math.min(a, b)),
                      library(Math.class, "min", d, a, b));
                check("Math.max(DD)", pair, Double.doubleToRawLongBits(Math.max(a, b)),
                      library(Math.class, "max", d, a, b));
                check("StrictMath.min(DD)", pair,
                      Double.doubleToRawLongBits(StrictMath.min(a, b)),
                      library(Math.class, "min", d, a, b));
            }
        }
        for (float a : FLOATS) {
            Object abs = library(Math.class, "abs", f, a);
            check("Math.abs(F)", hex(a), Float.floatToRawIntBits(Math.abs(a)), abs);
            check("floatToRawIntBits", hex(a), Float.floatToRawIntBits(a),
                  library(Float.class, "floatToRawIntBits", f, a));
            for (float b : FLOATS) {
                String pair = hex(a) + "," + hex(b);
                check("Math.min(FF)", pair, Float.floatToRawIntBits(Math.min(a, b)),
                      library(Math.class, "min", f, a, b));
                check("Math.max(FF)", pair, Float.floatToRawIntBits(Math.max(a, b)),
                      library(Math.class, "max", f, a, b));
                check("StrictMath.max(FF)", pair, Float.floatToRawIntBits(StrictMath.max(a, b)),
                      library(Math.class, "max", f, a, b));
            }
        }
        for (int a : INTS) {
            check("Math.abs(I)", a, Math.abs(a), library(Math.class, "abs", i, a));
            check("intBitsToFloat", a, Float.floatToRawIntBits(Float.intBitsToFloat(a)),
                  library(Float.class, "intBitsToFloat", i, a));
            for (int b : INTS) {
                check("Math.min(II)", a + "," + b, Math.min(a, b),
                      library(Math.class, "min", i, a, b));
                check("Math.max(II)", a + "," + b, Math.max(a, b),
                      library(Math.class, "max", i, a, b));
            }
        }
        for (long a : LONGS) {
            check("Math.abs(J)", a, Math.abs(a), library(Math.class, "abs", l, a));
            check("longBitsToDouble", a, Double.doubleToRawLongBits(Double.longBitsToDouble(a)),
                  library(Double.class, "longBitsToDouble", l, a));
            for (long b : LONGS) {
                check("Math.min(JJ)", a + "," + b, Math.min(a, b),
                      library(Math.class, "min", l, a, b));
                check("Math.max(JJ)", a + "," + b, Math.max(a, b),
                      library(Math.class, "max", l, a, b));
            }
        }
        // Values whose bits the language fixes, beside the comparison above.
        System.out.println("sqrt(-0.0) " + hex(Math.sqrt(-0.0)) + ", sqrt(-1) is NaN "
                           + Double.isNaN(Math.sqrt(-1)) + ", sqrt(MIN_VALUE) "
                           + Math.sqrt(Double.MIN_VALUE) + ", sqrt(2) " + Math.sqrt(2));
        System.out.println("abs(-0.0) " + hex(Math.abs(-0.0)) + ", abs(MIN_VALUE) "
                           + Math.abs(Integer.MIN_VALUE) + " " + Math.abs(Long.MIN_VALUE));
        System.out.println("min(0.0,-0.0) " + hex(Math.min(0.0, -0.0)) + ", max(-0.0f,0.0f) "
                           + hex(Math.max(-0.0f, 0.0f)) + ", min(1,NaN) is NaN "
                           + Double.isNaN(Math.min(1.0, Double.NaN)));
        System.out.println(failures == 0 ? "all agree" : "disagreements");
    }
}
