/*
 * The garbage-collected heap as a memory area: the VM's area 0.
 */
package javax.realtime;

public final class HeapMemory extends MemoryArea {

    private HeapMemory() {
    }

    private static HeapMemory instance;

    public static synchronized HeapMemory instance() {
        if (instance == null) {
            instance = (HeapMemory) getMemoryAreaFromIndex(HEAP_INDEX, HeapMemory.class);
        }
        return instance;
    }
}
