/*
 * Raw memory access with floats and doubles as well (IEEE 754, the processor's byte order); not
 * of I/O space.
 */
package javax.realtime;

public class RawMemoryFloatAccess extends RawMemoryAccess {

    public RawMemoryFloatAccess(Object type, long size)
            throws SecurityException, OffsetOutOfBoundsException, SizeOutOfBoundsException,
            UnsupportedPhysicalMemoryException, MemoryTypeConflictException {
        super(type, size);
        refuseIoPorts();
    }

    public RawMemoryFloatAccess(Object type, long base, long size)
            throws SecurityException, OffsetOutOfBoundsException, SizeOutOfBoundsException,
            UnsupportedPhysicalMemoryException, MemoryTypeConflictException {
        super(type, base, size);
        refuseIoPorts();
    }

    static native float getFloat0(long address);

    static native double getDouble0(long address);

    static native void setFloat0(long address, float value);

    static native void setDouble0(long address, double value);

    public float getFloat(long offset)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        return getFloat0(address(offset, 4));
    }

    public double getDouble(long offset)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        return getDouble0(address(offset, 8));
    }

    public void setFloat(long offset, float value)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        setFloat0(address(offset, 4), value);
    }

    public void setDouble(long offset, double value)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        setDouble0(address(offset, 8), value);
    }

    public void getFloats(long offset, float[] floats, int low, int number)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        long at = address(offset, 4, floats.length, low, number);
        for (int i = 0; i < number; i++) {
            floats[low + i] = getFloat0(at + 4L * i);
        }
    }

    public void getDoubles(long offset, double[] doubles, int low, int number)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        long at = address(offset, 8, doubles.length, low, number);
        for (int i = 0; i < number; i++) {
            doubles[low + i] = getDouble0(at + 8L * i);
        }
    }

    public void setFloats(long offset, float[] floats, int low, int number)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        long at = address(offset, 4, floats.length, low, number);
        for (int i = 0; i < number; i++) {
            setFloat0(at + 4L * i, floats[low + i]);
        }
    }

    public void setDoubles(long offset, double[] doubles, int low, int number)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        long at = address(offset, 8, doubles.length, low, number);
        for (int i = 0; i < number; i++) {
            setDouble0(at + 8L * i, doubles[low + i]);
        }
    }
}
