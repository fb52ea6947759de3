/*
 * Stacked memories: scoped memories whose backing memory is carved out of a host's. A stacked
 * memory entered from another stacked memory (its host) takes its backing store out of the room
 * the host keeps past its own objects, in stack order, and holds the host until it is left for
 * the last time; entered from anywhere else it takes its backing store from the VM's pool. Its
 * own objects fill the first scopeSize bytes of the backing store; the rest is room for the
 * stacked memories entered from it.
 *
 * The VM reads allocatedBlocksInBackingMemory, guestOffset, containerOffset and
 * backingMemorySize (the own blocks) at words 32-35.
 */
package javax.realtime;

public class StackedMemory extends ScopedMemory {

    int allocatedBlocksInBackingMemory;
    int guestOffset;
    int containerOffset;
    int backingMemorySize;

    // The room for guests: the first free block past the own blocks and the guests in place. A
    // guest left below the top gives its room back once the host has no guests left.
    private int guestTop;
    private int guestCount;

    /* A stacked memory whose backing store is just its own objects' room. */
    public StackedMemory(long scopeSize) {
        this(scopeSize, scopeSize, null);
    }

    public StackedMemory(long scopeSize, Runnable logic) {
        this(scopeSize, scopeSize, logic);
    }

    /* A stacked memory with room for the stacked memories entered from it. */
    public StackedMemory(long scopeSize, long backingStoreSize) {
        this(scopeSize, backingStoreSize, null);
    }

    public StackedMemory(long scopeSize, long backingStoreSize, Runnable logic) {
        super(backingStoreSize, backingStoreSize, logic);
        if (scopeSize < 0 || scopeSize > backingStoreSize) {
            throw new IllegalArgumentException("scope size outside 0 to the backing store size");
        }
        this.isStacked = 1;
        this.containerOffset = -1;
        this.maximumSize = scopeSize;
        this.backingMemorySize = (int) ((scopeSize + arrayWidthInBytes() - 1)
                / arrayWidthInBytes());
    }

    native void createChild();

    native void freeChild();

    int takeBackingMemory(ScopedMemory from) {
        guestTop = backingMemorySize;
        guestCount = 0;
        if (!(from instanceof StackedMemory)) {
            return super.takeBackingMemory(from);
        }
        StackedMemory host = (StackedMemory) from;
        synchronized (host.enterLock) {
            if (host.guestTop > host.numBlocks - backingBlocks) {
                throw new OutOfMemoryError("no room left in the host stacked memory");
            }
            guestOffset = host.guestTop;
            numBlocks = backingBlocks;
            parent = host;
            createChild();
            if (index < 0) {
                parent = null;
                return ALLOC_SCOPED_MEMORY_TOO_MANY_MEMAREAS;
            }
            host.guestTop += backingBlocks;
            host.guestCount++;
            host.referenceCount++;
        }
        return ALLOC_SCOPED_MEMORY_ALLOCATION_OK;
    }

    void releaseBackingMemory() {
        if (!(parent instanceof StackedMemory)) {
            super.releaseBackingMemory();
            return;
        }
        StackedMemory host = (StackedMemory) parent;
        int end = guestOffset + backingBlocks;
        freeChild();
        synchronized (host.enterLock) {
            host.guestCount--;
            if (host.guestCount == 0) {
                host.guestTop = host.backingMemorySize;
            } else if (host.guestTop == end) {
                host.guestTop = guestOffset;
            }
        }
        host.release();
    }

    public long memoryConsumed() {
        return (long) allocatedBlocksInBackingMemory * arrayWidthInBytes();
    }

    public String toString() {
        return "StackedMemory@" + Integer.toHexString(hashCode());
    }
}
