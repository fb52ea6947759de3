/*
 * A kind of physical memory the system does not know by itself, registered with
 * PhysicalMemoryManager under a type name: where memory of the kind lies, whether it can be
 * removed, and the events to fire when it is inserted or removed.
 */
package javax.realtime;

public interface PhysicalMemoryTypeFilter {
    /* Whether [base, base + size) holds memory of this kind. */
    boolean contains(long base, long size);

    /* The first address at or above base with size bytes of this kind, or -1. */
    long find(long base, long size);

    int getVMAttributes();

    int getVMFlags();

    /* Readies [base, base + size), reached at vBase, for use. */
    void initialize(long base, long vBase, long size);

    boolean isPresent(long base, long size);

    boolean isRemovable();

    void onInsertion(long base, long size, AsyncEvent ae);

    void onRemoval(long base, long size, AsyncEvent ae);

    boolean unregisterInsertionEvent(long base, long size, AsyncEvent ae);

    boolean unregisterRemovalEvent(long base, long size, AsyncEvent ae);

    /* The first virtual address at or above base with size bytes of this kind, or -1. */
    long vFind(long base, long size);
}
