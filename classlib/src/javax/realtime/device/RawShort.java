/*
 * Raw memory read and written as shorts.
 */
package javax.realtime.device;

import javax.realtime.OffsetOutOfBoundsException;

public interface RawShort extends RawMemory {
    short getShort() throws OffsetOutOfBoundsException;

    short getShort(int offset) throws OffsetOutOfBoundsException;

    void setShort(short value) throws OffsetOutOfBoundsException;

    void setShort(int offset, short value) throws OffsetOutOfBoundsException;
}
