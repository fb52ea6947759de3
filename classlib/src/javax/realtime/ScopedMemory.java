/*
 * Scoped memories: backing memory of their own out of the VM's pool while at least one thread
 * is inside. The fields fill words 25-31, so that StackedMemory's fields start at word 32, where
 * the VM reads them.
 *
 * A scope has a reference count and a single parent: the nearest scope below it on the stack
 * of the thread that entered it first (none: the primordial scope). The first entry takes the
 * backing memory and the scope's depth (its parent's + 1); the last exit runs the finalizers of
 * the objects allocated in it, clears it, drops the portal and returns the memory.
 */
package javax.realtime;

import com.orvel.tarvosa.realtime.AllocationScopeStack;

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

    // The primordial scope's depth: the immortal level.
    private static final int PRIMORDIAL_DEPTH = IMMORTAL_INDEX;

    ScopedMemory(long size, Runnable logic) {
        this(size, size, logic);
    }

    ScopedMemory(long initial, long maximum, Runnable logic) {
        super(maximum, logic);
        if (initial > maximum) {
            throw new IllegalArgumentException("initial size above maximum size");
        }
        long blocks = (maximum + arrayWidthInBytes() - 1) / arrayWidthInBytes();
        if (blocks > Integer.MAX_VALUE) {
            throw new OutOfMemoryError("scoped memory too large");
        }
        this.maximumSize = maximum;
        this.backingBlocks = (int) blocks;
        this.enterLock = new Object();
        this.finalizables = new ScopeFinalizerNode();
    }

    native int alloc(int blocks);

    native void free();

    /* Stores the portal word: an area object may live outside its scope, so no field store
     * of Java code could. The native checks that portal is null or an object of this scope. */
    private native void setPortal0(Object portal);

    public void enter(Runnable logic) {
        if (logic == null) {
            throw new IllegalArgumentException("logic is null");
        }
        acquire(innermostScope());
        Throwable escaped = null;
        AllocationScopeStack.push(this);
        try {
            logic.run();
        } catch (Throwable t) {
            escaped = t;
        } finally {
            AllocationScopeStack.pop(this);
        }
        // An exception of this scope would outlive it: it leaves as a ThrowBoundaryError made
        // outside, while the scope is still whole.
        Throwable thrown = escaped;
        if (escaped != null && getMA(escaped) == this) {
            thrown = new ThrowBoundaryError(escaped.getClass().getName() + ": "
                    + escaped.getMessage());
        }
        release();
        if (thrown instanceof RuntimeException) {
            throw (RuntimeException) thrown;
        }
        if (thrown instanceof Error) {
            throw (Error) thrown;
        }
        if (thrown != null) {
            throw new ThrowBoundaryError(thrown.toString());
        }
    }

    /* Runs logic in this scope, which must be in use by some thread already. */
    public void executeInArea(Runnable logic) {
        if (logic == null) {
            throw new IllegalArgumentException("logic is null");
        }
        if (!onCurrentStack()) {
            throw new InaccessibleAreaException("scope is not on the current scope stack");
        }
        super.enter(logic);
    }

    public Object newInstance(Class<?> type) throws InstantiationException,
            IllegalAccessException {
        if (!onCurrentStack()) {
            throw new InaccessibleAreaException("scope is not on the current scope stack");
        }
        return super.newInstance(type);
    }

    public Object newArray(Class<?> type, int number) {
        if (!onCurrentStack()) {
            throw new InaccessibleAreaException("scope is not on the current scope stack");
        }
        return super.newArray(type, number);
    }

    private boolean onCurrentStack() {
        for (int i = AllocationScopeStack.getDepth() - 1; i >= 0; i--) {
            if (AllocationScopeStack.getOuter(i) == this) {
                return true;
            }
        }
        return false;
    }

    /* The nearest scoped memory on the current thread's stack; null for the primordial scope. */
    private static ScopedMemory innermostScope() {
        for (int i = AllocationScopeStack.getDepth() - 1; i >= 0; i--) {
            MemoryArea area = AllocationScopeStack.getOuter(i);
            if (area instanceof ScopedMemory) {
                return (ScopedMemory) area;
            }
        }
        return null;
    }

    private void acquire(ScopedMemory from) {
        synchronized (enterLock) {
            if (referenceCount > 0) {
                if (parent != from) {
                    throw new ScopedCycleException("scope has another parent");
                }
                referenceCount++;
                return;
            }
            if (from == this) {
                throw new ScopedCycleException("scope entered from itself");
            }
            int code = takeBackingMemory(from);
            if (code == ALLOC_SCOPED_MEMORY_TOO_MANY_MEMAREAS) {
                throw new OutOfMemoryError("too many memory areas");
            }
            if (code != ALLOC_SCOPED_MEMORY_ALLOCATION_OK) {
                throw new OutOfMemoryError("scoped memory pool exhausted");
            }
            parent = from;
            int depth = (from == null ? PRIMORDIAL_DEPTH : from.scopeStackIndex) + 1;
            scopeStackIndex = depth;
            maxAssignableScopeStackIndex = depth;
            referenceCount = 1;
        }
    }

    /* The backing memory at the first entry from the scope from: a stretch of the VM's pool. */
    int takeBackingMemory(ScopedMemory from) {
        return alloc(backingBlocks);
    }

    /* Gives the backing memory back at the last exit, while parent still names the parent. */
    void releaseBackingMemory() {
        free();
    }

    void release() {
        synchronized (enterLock) {
            if (referenceCount > 1) {
                referenceCount--;
                return;
            }
            runFinalizers();
            ((ScopeFinalizerNode) finalizables).next = null;
            setPortal0(null);
            referenceCount = 0;
            releaseBackingMemory();
            parent = null;
        }
    }

    /* Runs the finalizers of the scope's objects inside the scope, each failure dropped. */
    private void runFinalizers() {
        ScopeFinalizerNode head = (ScopeFinalizerNode) finalizables;
        if (head.next == null) {
            return;
        }
        sun.misc.JavaLangAccess access = sun.misc.SharedSecrets.getJavaLangAccess();
        AllocationScopeStack.push(this);
        try {
            for (ScopeFinalizerNode n = head.next; n != null; n = n.next) {
                try {
                    access.invokeFinalize(n.object);
                } catch (Throwable ignored) {
                    // a finalizer's failure ends only that finalizer
                }
            }
        } finally {
            AllocationScopeStack.pop(this);
        }
    }

    public Object getPortal() {
        return portal;
    }

    /* The portal must be an object of this scope. */
    public void setPortal(Object object) {
        if (object != null && getMA(object) != this) {
            throw new IllegalAssignmentError("portal is not in this scope");
        }
        setPortal0(object);
    }

    public int getReferenceCount() {
        return referenceCount;
    }

    public long getMaximumSize() {
        return maximumSize;
    }

    public long size() {
        return maximumSize;
    }
}
