/*
 * Memory areas: the heap, the immortal memory and scoped memories. The VM reads and writes the
 * first fields by word index (scopeStackIndex 3 to isStacked 24; 25 words in all, references at
 * words 5, 11, 12, 15, 17-19 and 21-23), so their order and types must stay. nextMemoryArea and
 * prevMemoryArea are links the VM keeps without tracing them, hence ints.
 */
package javax.realtime;

public abstract class MemoryArea {

    int scopeStackIndex;
    int maxAssignableScopeStackIndex;
    Object firstBlock;
    int numBlocks;
    int allocatedBlocks;
    int nextMemoryArea;
    int prevMemoryArea;
    int index;
    Runnable logic;
    Object eventThread_;
    long sizeInBytes;
    MemoryArea parent;
    int referenceCount;
    Object enterLock;
    Object joinLock;
    Object finalizables;
    int enterCount;
    Thread owner;
    String name;
    Object sizeEstimator;
    int isStacked;

    // The VM's area indexes of the two areas it makes itself.
    static final int HEAP_INDEX = 0;
    static final int IMMORTAL_INDEX = 1;

    MemoryArea() {
    }

    MemoryArea(long sizeInBytes, Runnable logic) {
        if (sizeInBytes < 0) {
            throw new IllegalArgumentException("negative size");
        }
        this.sizeInBytes = sizeInBytes;
        this.logic = logic;
        this.index = -1;
        this.numBlocks = -1;
    }

    /* The VM's natives of the memory areas. */
    static native MemoryArea getMemoryAreaFromIndex(int index, Class<?> c);
    static native int arrayElementsInHeaderInBytes();
    static native int arrayWidthInBytes();
    static native int sizeOfReferenceInBytes();
    static native void clearMemoryArea(MemoryArea a);
    static native boolean strictRTSJ();
    static native long sizeOfImmortalMemory();
    static native int numBlocks(Class<?> c);
    static native MemoryArea getMA(Object o);
    static native void setMemoryBudgets(Thread t, int heapLimit, int areaLimit, int thirdLimit,
            boolean reset);
    static native int getAllocatedMemory(Thread t, boolean area);
    static native void setPendingAIE(Thread t, AsynchronouslyInterruptedException e);
    static native AsynchronouslyInterruptedException getPendingAIE(Thread t);
    static native boolean clearPendingAIE(AsynchronouslyInterruptedException e);
    static native boolean checkAccess(long base, long size);
    static native int getMonitorControl(Object o);
    static native boolean setMonitorControl(Object o, int ceiling);
    static native void setDefaultMonitorCeilingPri(int ceiling);
    static native Object makeImmortal0(Object o);

    public static MemoryArea getMemoryArea(Object object) {
        if (object == null) {
            throw new IllegalArgumentException("object is null");
        }
        return getMA(object);
    }

    public long size() {
        return sizeInBytes;
    }

    public long memoryConsumed() {
        return (long) allocatedBlocks * arrayWidthInBytes();
    }

    public long memoryRemaining() {
        return size() - memoryConsumed();
    }

    public void enter() {
        if (logic == null) {
            throw new IllegalArgumentException("no logic to run");
        }
        enter(logic);
    }

    /* Runs logic with this area as the current allocation area. */
    public void enter(Runnable logic) {
        if (logic == null) {
            throw new IllegalArgumentException("logic is null");
        }
        com.orvel.tarvosa.realtime.AllocationScopeStack.push(this);
        try {
            logic.run();
        } finally {
            com.orvel.tarvosa.realtime.AllocationScopeStack.pop(this);
        }
    }

    public void executeInArea(Runnable logic) {
        enter(logic);
    }

    public Object newInstance(Class<?> type) throws InstantiationException,
            IllegalAccessException {
        com.orvel.tarvosa.realtime.AllocationScopeStack.push(this);
        try {
            return type.newInstance();
        } finally {
            com.orvel.tarvosa.realtime.AllocationScopeStack.pop(this);
        }
    }

    public Object newArray(Class<?> type, int number) {
        if (number < 0) {
            throw new NegativeArraySizeException();
        }
        com.orvel.tarvosa.realtime.AllocationScopeStack.push(this);
        try {
            return java.lang.reflect.Array.newInstance(type, number);
        } finally {
            com.orvel.tarvosa.realtime.AllocationScopeStack.pop(this);
        }
    }
}
