/*
 * doubles in memory-mapped raw memory.
 */
package javax.realtime.device;

import javax.realtime.OffsetOutOfBoundsException;

final class MemoryMappedRawDouble extends MemoryMappedRaw implements RawDouble {

    MemoryMappedRawDouble(long address, int count, int stride) {
        super(address, count, stride, 8);
    }

    private native double get(long address) throws OffsetOutOfBoundsException;

    private native void set(long address, double value) throws OffsetOutOfBoundsException;

    public double getDouble() throws OffsetOutOfBoundsException {
        return get(address);
    }

    public double getDouble(int offset) throws OffsetOutOfBoundsException {
        return get(at(offset));
    }

    public void setDouble(double value) throws OffsetOutOfBoundsException {
        set(address, value);
    }

    public void setDouble(int offset, double value) throws OffsetOutOfBoundsException {
        set(at(offset), value);
    }
}
