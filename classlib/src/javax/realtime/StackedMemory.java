/*
 * Stacked memories: scoped memories carved out of a host's backing memory. The VM reads
 * allocatedBlocksInBackingMemory, guestOffset, containerOffset and backingMemorySize at words
 * 32-35.
 */
package javax.realtime;

public class StackedMemory extends ScopedMemory {

    int allocatedBlocksInBackingMemory;
    int guestOffset;
    int containerOffset;
    int backingMemorySize;

    public StackedMemory(long size, Runnable logic) {
        super(size, logic);
        this.isStacked = 1;
        this.containerOffset = -1;
    }

    native void createChild();

    native void freeChild();
}
