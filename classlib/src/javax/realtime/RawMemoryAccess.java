/*
 * Reads and writes of bytes, shorts, ints and longs in a stretch of raw memory: [base, base +
 * size) inside one of the ranges of PhysicalMemoryManager. Offsets count from base; the VM checks
 * every access against the ranges again. Values are in the processor's byte order. Of type
 * IO_PAGE, base and size name I/O ports instead, which a user process cannot reach: every access
 * throws IOError.
 */
package javax.realtime;

public class RawMemoryAccess {

    private final long base;
    private final long size;
    private final boolean ioPorts;

    /* The first size bytes of the first range that long. */
    public RawMemoryAccess(Object type, long size)
            throws SecurityException, OffsetOutOfBoundsException, SizeOutOfBoundsException,
            UnsupportedPhysicalMemoryException, MemoryTypeConflictException {
        this(type, findBase(type, size), size);
    }

    public RawMemoryAccess(Object type, long base, long size)
            throws SecurityException, OffsetOutOfBoundsException, SizeOutOfBoundsException,
            UnsupportedPhysicalMemoryException, MemoryTypeConflictException {
        RealtimeSecurity security = RealtimeSystem.installedSecurity();
        if (security != null) {
            security.checkAccessPhysical();
            security.checkAccessPhysicalRange(base, size);
        }
        ioPorts = PhysicalMemoryManager.checkType(type);
        if (ioPorts) {
            if (base < 0 || size < 0) {
                throw new IllegalArgumentException("negative base or size");
            }
        } else {
            PhysicalMemoryManager.checkInside(type, base, size);
        }
        this.base = base;
        this.size = size;
    }

    private static long findBase(Object type, long size)
            throws SizeOutOfBoundsException, UnsupportedPhysicalMemoryException {
        if (size < 0) {
            throw new IllegalArgumentException("negative size");
        }
        if (PhysicalMemoryManager.checkType(type)) {
            return 0;
        }
        return PhysicalMemoryManager.find(type, size);
    }

    static native int getByte0(long address);

    static native int getShort0(long address);

    static native int getInt0(long address);

    static native long getLong0(long address);

    static native void setByte0(long address, int value);

    static native void setShort0(long address, int value);

    static native void setInt0(long address, int value);

    static native void setLong0(long address, long value);

    private static native long native_mmap(long base, long size);

    static native int ioPortGetByte0(long port);

    static native int ioPortGetShort0(long port);

    static native int ioPortGetInt0(long port);

    static native long ioPortGetLong0(long port);

    static native void ioPortSetByte0(long port, int value);

    static native void ioPortSetShort0(long port, int value);

    static native void ioPortSetInt0(long port, int value);

    static native void ioPortSetLong0(long port, long value);

    /* I/O space has no floating-point access. */
    final void refuseIoPorts() throws UnsupportedPhysicalMemoryException {
        if (ioPorts) {
            throw new UnsupportedPhysicalMemoryException("I/O space has no float access");
        }
    }

    private int readByte(long at) throws OffsetOutOfBoundsException {
        return ioPorts ? ioPortGetByte0(at) : getByte0(at);
    }

    private int readShort(long at) throws OffsetOutOfBoundsException {
        return ioPorts ? ioPortGetShort0(at) : getShort0(at);
    }

    private int readInt(long at) throws OffsetOutOfBoundsException {
        return ioPorts ? ioPortGetInt0(at) : getInt0(at);
    }

    private long readLong(long at) throws OffsetOutOfBoundsException {
        return ioPorts ? ioPortGetLong0(at) : getLong0(at);
    }

    private void writeByte(long at, int value) throws OffsetOutOfBoundsException {
        if (ioPorts) {
            ioPortSetByte0(at, value);
        } else {
            setByte0(at, value);
        }
    }

    private void writeShort(long at, int value) throws OffsetOutOfBoundsException {
        if (ioPorts) {
            ioPortSetShort0(at, value);
        } else {
            setShort0(at, value);
        }
    }

    private void writeInt(long at, int value) throws OffsetOutOfBoundsException {
        if (ioPorts) {
            ioPortSetInt0(at, value);
        } else {
            setInt0(at, value);
        }
    }

    private void writeLong(long at, long value) throws OffsetOutOfBoundsException {
        if (ioPorts) {
            ioPortSetLong0(at, value);
        } else {
            setLong0(at, value);
        }
    }

    /* The address of width bytes at offset. */
    final long address(long offset, int width)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        if (offset < 0 || offset >= size) {
            throw new OffsetOutOfBoundsException("offset " + offset + " outside " + size
                    + " bytes");
        }
        if (width > size - offset) {
            throw new SizeOutOfBoundsException(width + " bytes at offset " + offset
                    + " pass the end of " + size + " bytes");
        }
        return base + offset;
    }

    /* The address of the first of number elements of width bytes, after the array checks. */
    final long address(long offset, int width, int arrayLength, int low, int number)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        if (low < 0 || number < 0 || low > arrayLength - number) {
            throw new ArrayIndexOutOfBoundsException("low " + low + ", number " + number
                    + ", length " + arrayLength);
        }
        long at = address(offset, 0 < number ? width : 1);
        if ((long) number * width > size - offset) {
            throw new SizeOutOfBoundsException(number + " elements at offset " + offset
                    + " pass the end of " + size + " bytes");
        }
        return at;
    }

    public byte getByte(long offset) throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        return (byte) readByte(address(offset, 1));
    }

    public short getShort(long offset)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        return (short) readShort(address(offset, 2));
    }

    public int getInt(long offset) throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        return readInt(address(offset, 4));
    }

    public long getLong(long offset) throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        return readLong(address(offset, 8));
    }

    public void setByte(long offset, byte value)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        writeByte(address(offset, 1), value);
    }

    public void setShort(long offset, short value)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        writeShort(address(offset, 2), value);
    }

    public void setInt(long offset, int value)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        writeInt(address(offset, 4), value);
    }

    public void setLong(long offset, long value)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        writeLong(address(offset, 8), value);
    }

    public void getBytes(long offset, byte[] bytes, int low, int number)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        long at = address(offset, 1, bytes.length, low, number);
        for (int i = 0; i < number; i++) {
            bytes[low + i] = (byte) readByte(at + i);
        }
    }

    public void getShorts(long offset, short[] shorts, int low, int number)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        long at = address(offset, 2, shorts.length, low, number);
        for (int i = 0; i < number; i++) {
            shorts[low + i] = (short) readShort(at + 2L * i);
        }
    }

    public void getInts(long offset, int[] ints, int low, int number)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        long at = address(offset, 4, ints.length, low, number);
        for (int i = 0; i < number; i++) {
            ints[low + i] = readInt(at + 4L * i);
        }
    }

    public void getLongs(long offset, long[] longs, int low, int number)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        long at = address(offset, 8, longs.length, low, number);
        for (int i = 0; i < number; i++) {
            longs[low + i] = readLong(at + 8L * i);
        }
    }

    public void setBytes(long offset, byte[] bytes, int low, int number)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        long at = address(offset, 1, bytes.length, low, number);
        for (int i = 0; i < number; i++) {
            writeByte(at + i, bytes[low + i]);
        }
    }

    public void setShorts(long offset, short[] shorts, int low, int number)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        long at = address(offset, 2, shorts.length, low, number);
        for (int i = 0; i < number; i++) {
            writeShort(at + 2L * i, shorts[low + i]);
        }
    }

    public void setInts(long offset, int[] ints, int low, int number)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        long at = address(offset, 4, ints.length, low, number);
        for (int i = 0; i < number; i++) {
            writeInt(at + 4L * i, ints[low + i]);
        }
    }

    public void setLongs(long offset, long[] longs, int low, int number)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException {
        long at = address(offset, 8, longs.length, low, number);
        for (int i = 0; i < number; i++) {
            writeLong(at + 8L * i, longs[low + i]);
        }
    }

    /* Ranges are mapped at their own addresses: the virtual address is base. */
    public long getMappedAddress() {
        return base;
    }

    public long map() {
        return base;
    }

    public long map(long base) {
        return map(base, size);
    }

    public long map(long base, long size) {
        if (base == this.base && size >= 0 && size <= this.size) {
            return base;
        }
        long at = native_mmap(base, size);
        if (at == 0) {
            throw new UnsupportedOperationException(
                    "raw memory is mapped only at its own address");
        }
        return at;
    }

    /* The memory stays mapped: the VM maps the ranges for the whole run. */
    public void unmap() {
    }
}
