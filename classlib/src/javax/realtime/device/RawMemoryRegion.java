/*
 * A kind of raw memory, known by name: memory-mapped physical memory is the one this system has.
 */
package javax.realtime.device;

public final class RawMemoryRegion {

    private static final Object LOCK = new Object();
    private static RawMemoryRegion[] regions = new RawMemoryRegion[0];

    private final String name;

    private RawMemoryRegion(String name) {
        this.name = name;
    }

    /* The region of that name, made at first use. */
    public static RawMemoryRegion get(String name) {
        if (name == null) {
            throw new IllegalArgumentException("null region name");
        }
        synchronized (LOCK) {
            for (RawMemoryRegion r : regions) {
                if (r.name.equals(name)) {
                    return r;
                }
            }
            RawMemoryRegion[] more = new RawMemoryRegion[regions.length + 1];
            System.arraycopy(regions, 0, more, 0, regions.length);
            more[regions.length] = new RawMemoryRegion(name);
            regions = more;
            return more[regions.length - 1];
        }
    }

    public String getName() {
        return name;
    }

    public String toString() {
        return name;
    }
}
