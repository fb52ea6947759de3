/*
 * The physical memory raw memory objects may reach: the ranges the VM maps at start-up (a
 * builder setting or -XX:RawMemoryRange=), each anonymous memory or a file or device mapped
 * shared at its own address, so a range's physical and virtual addresses are the same. Ranges
 * are never removed; type filters and insertion and removal handlers are not offered.
 */
package javax.realtime;

public final class PhysicalMemoryManager {

    /* Memory whose accesses must be aligned to their width. */
    public static final Object ALIGNED = "ALIGNED";
    /* Memory of the other byte order. */
    public static final Object BYTESWAP = "BYTESWAP";
    /* Memory a device reaches by direct memory access. */
    public static final Object DMA = "DMA";
    /* Memory shared with other processes or devices. */
    public static final Object SHARED = "SHARED";

    private PhysicalMemoryManager() {
    }

    private static native int rangeCount0();

    private static native long rangeStart0(int i);

    private static native long rangeSize0(int i);

    public static boolean isRemovable(long address, long size) {
        checkRange(address, size);
        return false;
    }

    public static boolean isRemoved(long address, long size) {
        checkRange(address, size);
        return false;
    }

    private static void checkRange(long address, long size) {
        if (!MemoryArea.checkAccess(address, size)) {
            throw new IllegalArgumentException("not raw memory: " + Long.toHexString(address)
                    + ", " + size + " bytes");
        }
    }

    /* Refuses types this system does not have: a type, an array of types, or null for any. */
    static void checkType(Object type) throws UnsupportedPhysicalMemoryException {
        if (type instanceof Object[]) {
            for (Object t : (Object[]) type) {
                checkType(t);
            }
            return;
        }
        // x86-64 reaches unaligned memory too, and every range is mapped read-write.
        if (type != null && type != ALIGNED && type != SHARED) {
            throw new UnsupportedPhysicalMemoryException("unsupported memory type: " + type);
        }
    }

    /* The start of the first range at least size bytes long. */
    static long find(long size) throws SizeOutOfBoundsException {
        int count = rangeCount0();
        for (int i = 0; i < count; i++) {
            if (rangeSize0(i) >= size) {
                return rangeStart0(i);
            }
        }
        throw new SizeOutOfBoundsException(count == 0 ? "no raw memory ranges"
                : "no raw memory range holds " + size + " bytes");
    }

    /* Throws unless [base, base + size) lies inside one range. */
    static void checkInside(long base, long size)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        if (base < 0 || size < 0) {
            throw new IllegalArgumentException("negative base or size");
        }
        if (!MemoryArea.checkAccess(base, 1)) {
            throw new OffsetOutOfBoundsException("not raw memory: 0x" + Long.toHexString(base));
        }
        if (!MemoryArea.checkAccess(base, size)) {
            throw new SizeOutOfBoundsException("beyond its raw memory range: 0x"
                    + Long.toHexString(base) + ", " + size + " bytes");
        }
    }
}
