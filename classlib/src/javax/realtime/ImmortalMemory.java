/*
 * The immortal memory: objects allocated here live as long as the VM. The VM's area 1.
 */
package javax.realtime;

public final class ImmortalMemory extends MemoryArea {

    private ImmortalMemory() {
    }

    private static ImmortalMemory instance;

    public static synchronized ImmortalMemory instance() {
        if (instance == null) {
            instance = (ImmortalMemory) getMemoryAreaFromIndex(IMMORTAL_INDEX,
                    ImmortalMemory.class);
        }
        return instance;
    }
}
