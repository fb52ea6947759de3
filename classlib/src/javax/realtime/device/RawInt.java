/*
 * Raw memory read and written as ints.
 */
package javax.realtime.device;

import javax.realtime.OffsetOutOfBoundsException;

public interface RawInt extends RawMemory {
    int getInt() throws OffsetOutOfBoundsException;

    int getInt(int offset) throws OffsetOutOfBoundsException;

    void setInt(int value) throws OffsetOutOfBoundsException;

    void setInt(int offset, int value) throws OffsetOutOfBoundsException;
}
