/*
 * Raw memory read and written as longs.
 */
package javax.realtime.device;

import javax.realtime.OffsetOutOfBoundsException;

public interface RawLong extends RawMemory {
    long getLong() throws OffsetOutOfBoundsException;

    long getLong(int offset) throws OffsetOutOfBoundsException;

    void setLong(long value) throws OffsetOutOfBoundsException;

    void setLong(int offset, long value) throws OffsetOutOfBoundsException;
}
