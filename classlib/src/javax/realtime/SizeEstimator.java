/*
 * An estimate of the memory that a number of objects, arrays and instances of classes take in
 * a memory area, in the VM's blocks of 32 bytes.
 */
package javax.realtime;

public final class SizeEstimator {

    private long blocks;

    public SizeEstimator() {
    }

    public long getEstimate() {
        return blocks * MemoryArea.arrayWidthInBytes();
    }

    public void reserve(Class<?> c, int number) {
        if (c == null) {
            throw new IllegalArgumentException("class is null");
        }
        checkNumber(number);
        blocks += (long) MemoryArea.numBlocks(c) * number;
    }

    public void reserve(SizeEstimator size) {
        reserve(size, 1);
    }

    public void reserve(SizeEstimator size, int number) {
        if (size == null) {
            throw new IllegalArgumentException("estimator is null");
        }
        checkNumber(number);
        blocks += size.blocks * number;
    }

    public void reserveArray(int length) {
        reserveArray(length, Object.class);
    }

    public void reserveArray(int length, Class<?> type) {
        if (type == null) {
            throw new IllegalArgumentException("type is null");
        }
        checkNumber(length);
        int width = elementBytes(type);
        blocks += arrayBlocks((long) length * width);
    }

    private static void checkNumber(int number) {
        if (number < 0) {
            throw new IllegalArgumentException("negative number");
        }
    }

    private static int elementBytes(Class<?> type) {
        if (type == long.class || type == double.class) {
            return 8;
        }
        if (type == int.class || type == float.class || !type.isPrimitive()) {
            return 4;
        }
        if (type == char.class || type == short.class) {
            return 2;
        }
        return 1;
    }

    /* Arrays in memory areas are trees of 32-byte leaves under nodes of 8 links: the header,
     * the leaves and at most as many nodes again bound them from above. */
    private static long arrayBlocks(long bytes) {
        long leaves = (bytes + 31) / 32;
        return 2 * leaves + 2;
    }
}
