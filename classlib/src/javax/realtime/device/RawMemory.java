/*
 * A run of equally spaced elements of one primitive type in raw memory: the address of the first,
 * how many there are, and the distance between two in elements.
 */
package javax.realtime.device;

public interface RawMemory {
    long getAddress();

    int getSize();

    int getStride();
}
