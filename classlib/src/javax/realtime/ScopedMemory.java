/*
 * Scoped memories: backing memory of their own out of the VM's pool. The fields fill words 25-31,
 * so that StackedMemory's fields start at word 32, where the VM reads them.
 */
package javax.realtime;

public abstract class ScopedMemory extends MemoryArea {

    Object portal;
    int backingBlocks;
    long maximumSize;
    Object waitForJoin;
    int joinCount;
    int exitCount;

    // Results of alloc, in the VM's order.
    static final int ALLOC_SCOPED_MEMORY_ALLOCATION_OK = 0;
    static final int ALLOC_SCOPED_MEMORY_TOO_MANY_MEMAREAS = 2;
    static final int ALLOC_SCOPED_MEMORY_OUT_OF_MEMORY = 3;

    ScopedMemory(long size, Runnable logic) {
        super(size, logic);
        this.maximumSize = size;
    }

    native int alloc(int blocks);

    native void free();

    public Object getPortal() {
        return portal;
    }

    public void setPortal(Object object) {
        portal = object;
    }

    public int getReferenceCount() {
        return referenceCount;
    }

    public long getMaximumSize() {
        return maximumSize;
    }
}
