import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import javax.realtime.OffsetOutOfBoundsException;
import javax.realtime.PhysicalMemoryManager;
import javax.realtime.RawMemoryAccess;
import javax.realtime.RawMemoryFloatAccess;

/*
 * Raw memory over the two ranges the test maps (-XX:RawMemoryRange=): 64 KB of anonymous memory
 * at ANON and 4 KB of /dev/zero shared at DEVICE. Round trips of every width at aligned,
 * unaligned and last positions, the byte order, and accesses outside the ranges refused by the
 * Java checks and by the natives themselves.
 */
public class RawMemory {
    static final long ANON = 0x7e0000000000L;
    static final long ANON_SIZE = 65536;
    static final long DEVICE = 0x7e0000100000L;
    static final long DEVICE_SIZE = 4096;

    interface Access {
        void run() throws Exception;
    }

    static String outcome(Access a) {
        try {
            a.run();
            return "ok";
        } catch (InvocationTargetException e) {
            return "native: " + e.getCause().getClass().getSimpleName();
        } catch (Exception e) {
            return e.getClass().getSimpleName();
        }
    }

    /* The outcome of a static native called through reflection with args. */
    static String invoke(final Method native0, final Object... args) {
        return outcome(new Access() {
            public void run() throws Exception {
                native0.invoke(null, args);
            }
        });
    }

    static void check(String what, Object got, Object want) {
        System.out.println((got.equals(want) ? "ok   " : "FAIL ") + what
                + (got.equals(want) ? "" : ": " + got + " != " + want));
    }

    static void roundTrips(String name, RawMemoryFloatAccess m, long size) throws Exception {
        long[] offsets = {0, 1, 3, 1021, size - 8};
        for (long at : offsets) {
            m.setByte(at, (byte) 0x80);
            check(name + " byte at " + at, m.getByte(at), (byte) 0x80);
            m.setShort(at, (short) 0x8001);
            check(name + " short at " + at, m.getShort(at), (short) 0x8001);
            m.setInt(at, 0x80000001);
            check(name + " int at " + at, m.getInt(at), 0x80000001);
            m.setLong(at, 0x8000000000000001L);
            check(name + " long at " + at, m.getLong(at), 0x8000000000000001L);
            m.setFloat(at, -0.0f);
            check(name + " float at " + at, Float.floatToRawIntBits(m.getFloat(at)),
                    Float.floatToRawIntBits(-0.0f));
            m.setDouble(at, Double.longBitsToDouble(0x7ff0000000000123L));
            check(name + " double at " + at, Double.doubleToRawLongBits(m.getDouble(at)),
                    0x7ff0000000000123L);
        }
        m.setLong(size - 8, 0x0102030405060708L);
        check(name + " little-endian", m.getByte(size - 8), (byte) 8);
        m.setInts(16, new int[] {7, 8, 9, 10}, 1, 3);
        int[] ints = new int[5];
        m.getInts(16, ints, 2, 3);
        check(name + " ints", java.util.Arrays.toString(ints), "[0, 0, 8, 9, 10]");
        double[] doubles = {1.5, -2.25};
        m.setDoubles(size - 16, doubles, 0, 2);
        double[] back = new double[2];
        m.getDoubles(size - 16, back, 0, 2);
        check(name + " doubles", java.util.Arrays.toString(back), "[1.5, -2.25]");
    }

    public static void main(String[] args) throws Exception {
        RawMemoryFloatAccess anon = new RawMemoryFloatAccess(null, ANON, ANON_SIZE);
        RawMemoryFloatAccess device =
                new RawMemoryFloatAccess(PhysicalMemoryManager.SHARED, DEVICE, DEVICE_SIZE);
        roundTrips("anonymous", anon, ANON_SIZE);
        roundTrips("device", device, DEVICE_SIZE);
        check("first range that fits", new RawMemoryAccess(null, 100).getMappedAddress(), ANON);

        final RawMemoryAccess small = new RawMemoryAccess(null, DEVICE + 4000, 96);
        Object[][] refused = {
            {"offset -1", new Access() {
                public void run() throws Exception {
                    small.getByte(-1);
                }
            }},
            {"offset at the end", new Access() {
                public void run() throws Exception {
                    small.setByte(96, (byte) 0);
                }
            }},
            {"int over the end", new Access() {
                public void run() throws Exception {
                    small.getInt(93);
                }
            }},
            {"long over the end", new Access() {
                public void run() throws Exception {
                    small.setLong(89, 0);
                }
            }},
            {"long at the last 8", new Access() {
                public void run() throws Exception {
                    small.getLong(88);
                }
            }},
            {"array past its end", new Access() {
                public void run() throws Exception {
                    small.getLongs(80, new long[4], 0, 3);
                }
            }},
            {"array index", new Access() {
                public void run() throws Exception {
                    small.getLongs(0, new long[4], 3, 2);
                }
            }},
            {"base outside", new Access() {
                public void run() throws Exception {
                    new RawMemoryAccess(null, DEVICE + 4096, 8);
                }
            }},
            {"base before", new Access() {
                public void run() throws Exception {
                    new RawMemoryAccess(null, ANON - 8, 8);
                }
            }},
            {"size beyond the range", new Access() {
                public void run() throws Exception {
                    new RawMemoryAccess(null, DEVICE, 4097);
                }
            }},
            {"negative size", new Access() {
                public void run() throws Exception {
                    new RawMemoryAccess(null, DEVICE, -1);
                }
            }},
            {"no range that large", new Access() {
                public void run() throws Exception {
                    new RawMemoryAccess(null, 1L << 20);
                }
            }},
            {"byte-swapped memory",
                new Access() {
                public void run() throws Exception {
                    new RawMemoryAccess(PhysicalMemoryManager.BYTESWAP, 8);
                }
            }},
            {"unknown type", new Access() {
                public void run() throws Exception {
                    new RawMemoryAccess("FLASH", 8);
                }
            }},
            {"map elsewhere", new Access() {
                public void run() throws Exception {
                    small.map(ANON);
                }
            }},
        };
        for (Object[] row : refused) {
            System.out.println(row[0] + ": " + outcome((Access) row[1]));
        }

        // The natives check every address themselves.
        final Method getLong = RawMemoryAccess.class.getDeclaredMethod("getLong0", long.class);
        final Method setByte =
                RawMemoryAccess.class.getDeclaredMethod("setByte0", long.class, int.class);
        final Method getDouble =
                RawMemoryFloatAccess.class.getDeclaredMethod("getDouble0", long.class);
        getLong.setAccessible(true);
        setByte.setAccessible(true);
        getDouble.setAccessible(true);
        long[] addresses = {0, 4096, ANON - 1, ANON + ANON_SIZE - 7, ANON + ANON_SIZE,
            DEVICE - 8, DEVICE + DEVICE_SIZE - 8, -1, Long.MIN_VALUE, Long.MAX_VALUE,
            Long.MAX_VALUE - 3};
        for (long a : addresses) {
            System.out.println("native at " + Long.toHexString(a) + ": long "
                    + invoke(getLong, a) + ", byte "
                    + invoke(setByte, a, 1) + ", double "
                    + invoke(getDouble, a));
        }
        try {
            getLong.invoke(null, ANON + ANON_SIZE);
        } catch (InvocationTargetException e) {
            System.out.println("message: " + e.getCause().getMessage());
        }
        System.out.println("removable: " + PhysicalMemoryManager.isRemovable(ANON, 8)
                + ", removed: " + PhysicalMemoryManager.isRemoved(DEVICE, 8));
        System.out.println(OffsetOutOfBoundsException.class.getSuperclass().getName());
    }
}
