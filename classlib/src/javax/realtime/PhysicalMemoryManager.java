/*
 * The physical memory raw memory objects may reach: the ranges the VM maps at start-up (a
 * builder setting or -XX:RawMemoryRange=), each anonymous memory or a file or device mapped
 * shared at its own address, so a range's physical and virtual addresses are the same. The
 * VM's ranges are never removed. Filters registered under a type name describe further kinds of
 * memory inside the ranges; insertion and removal events go to the filters of removable memory,
 * which alone can fire them.
 */
package javax.realtime;

public final class PhysicalMemoryManager {

    /* Memory whose accesses must be aligned to their width. */
    public static final Object ALIGNED = "ALIGNED";
    /* Memory of the other byte order. */
    public static final Object BYTESWAP = "BYTESWAP";
    /* Memory a device reaches by direct memory access. */
    public static final Object DMA = "DMA";
    /* I/O space. */
    public static final Object IO_PAGE = "IO_PAGE";
    /* Memory shared with other processes or devices. */
    public static final Object SHARED = "SHARED";

    /* Registered filters; the arrays are replaced whole, in the area the lock lives in. */
    private static final Object LOCK = new Object();
    private static Object[] names = new Object[0];
    private static PhysicalMemoryTypeFilter[] filters = new PhysicalMemoryTypeFilter[0];

    private PhysicalMemoryManager() {
    }

    private static native int rangeCount0();

    private static native long rangeStart0(int i);

    private static native long rangeSize0(int i);

    public static void registerFilter(Object name, PhysicalMemoryTypeFilter filter)
            throws DuplicateFilterException {
        if (name == null || filter == null) {
            throw new IllegalArgumentException("null name or filter");
        }
        if (ALIGNED.equals(name) || SHARED.equals(name) || IO_PAGE.equals(name)) {
            throw new DuplicateFilterException("the system's own memory type: " + name);
        }
        if (BYTESWAP.equals(name)) {
            throw new IllegalArgumentException("raw memory access never swaps bytes");
        }
        synchronized (LOCK) {
            if (filterOf(name) != null) {
                throw new DuplicateFilterException("filter already registered: " + name);
            }
            MemoryArea area = MemoryArea.getMemoryArea(LOCK);
            int n = names.length;
            Object[] moreNames = (Object[]) area.newArray(Object.class, n + 1);
            PhysicalMemoryTypeFilter[] moreFilters =
                    (PhysicalMemoryTypeFilter[]) area.newArray(PhysicalMemoryTypeFilter.class,
                            n + 1);
            System.arraycopy(names, 0, moreNames, 0, n);
            System.arraycopy(filters, 0, moreFilters, 0, n);
            moreNames[n] = name;
            moreFilters[n] = filter;
            names = moreNames;
            filters = moreFilters;
        }
    }

    /* Nothing happens for a name without a filter. */
    public static void removeFilter(Object name) {
        synchronized (LOCK) {
            for (int i = 0; i < names.length; i++) {
                if (names[i].equals(name)) {
                    MemoryArea area = MemoryArea.getMemoryArea(LOCK);
                    int n = names.length - 1;
                    Object[] fewerNames = (Object[]) area.newArray(Object.class, n);
                    PhysicalMemoryTypeFilter[] fewerFilters = (PhysicalMemoryTypeFilter[])
                            area.newArray(PhysicalMemoryTypeFilter.class, n);
                    System.arraycopy(names, 0, fewerNames, 0, i);
                    System.arraycopy(filters, 0, fewerFilters, 0, i);
                    System.arraycopy(names, i + 1, fewerNames, i, n - i);
                    System.arraycopy(filters, i + 1, fewerFilters, i, n - i);
                    names = fewerNames;
                    filters = fewerFilters;
                    return;
                }
            }
        }
    }

    private static PhysicalMemoryTypeFilter filterOf(Object name) {
        synchronized (LOCK) {
            for (int i = 0; i < names.length; i++) {
                if (names[i].equals(name)) {
                    return filters[i];
                }
            }
            return null;
        }
    }

    private static PhysicalMemoryTypeFilter[] allFilters() {
        synchronized (LOCK) {
            return filters;
        }
    }

    /* The filters of a type: a name, an array of names, or null for none. */
    private static PhysicalMemoryTypeFilter[] filtersOf(Object type) {
        Object[] types = type instanceof Object[] ? (Object[]) type : new Object[] {type};
        int n = 0;
        PhysicalMemoryTypeFilter[] found = new PhysicalMemoryTypeFilter[types.length];
        for (Object t : types) {
            PhysicalMemoryTypeFilter f = t == null ? null : filterOf(t);
            if (f != null) {
                found[n++] = f;
            }
        }
        return first(found, n);
    }

    private static PhysicalMemoryTypeFilter[] first(PhysicalMemoryTypeFilter[] found, int n) {
        PhysicalMemoryTypeFilter[] result = new PhysicalMemoryTypeFilter[n];
        System.arraycopy(found, 0, result, 0, n);
        return result;
    }

    /* True when any part of the range is removable memory: the VM's ranges are not. */
    public static boolean isRemovable(long address, long size) {
        boolean known = false;
        for (PhysicalMemoryTypeFilter f : allFilters()) {
            if (f.contains(address, size)) {
                if (f.isRemovable()) {
                    return true;
                }
                known = true;
            }
        }
        if (!known) {
            checkRange(address, size);
        }
        return false;
    }

    /* True when any part of the range is removable memory not present now. */
    public static boolean isRemoved(long address, long size) {
        boolean known = false;
        for (PhysicalMemoryTypeFilter f : allFilters()) {
            if (f.contains(address, size)) {
                if (f.isRemovable() && !f.isPresent(address, size)) {
                    return true;
                }
                known = true;
            }
        }
        if (!known) {
            checkRange(address, size);
        }
        return false;
    }

    /* The removable filters over the range; refused when there are none. */
    private static PhysicalMemoryTypeFilter[] removable(long base, long size, AsyncEvent ae) {
        if (ae == null) {
            throw new IllegalArgumentException("null event");
        }
        if (base < 0 || size < 0) {
            throw new IllegalArgumentException("negative base or size");
        }
        PhysicalMemoryTypeFilter[] all = allFilters();
        PhysicalMemoryTypeFilter[] found = new PhysicalMemoryTypeFilter[all.length];
        int n = 0;
        for (PhysicalMemoryTypeFilter f : all) {
            if (f.isRemovable() && f.contains(base, size)) {
                found[n++] = f;
            }
        }
        if (n == 0) {
            throw new IllegalArgumentException("no removable memory in 0x"
                    + Long.toHexString(base) + ", " + size + " bytes");
        }
        return first(found, n);
    }

    public static void onInsertion(long base, long size, AsyncEvent ae) {
        for (PhysicalMemoryTypeFilter f : removable(base, size, ae)) {
            f.onInsertion(base, size, ae);
        }
    }

    public static void onRemoval(long base, long size, AsyncEvent ae) {
        for (PhysicalMemoryTypeFilter f : removable(base, size, ae)) {
            f.onRemoval(base, size, ae);
        }
    }

    /* True when some filter held ae for insertions into the range. */
    public static boolean unregisterInsertionEvent(long base, long size, AsyncEvent ae) {
        if (ae == null) {
            throw new IllegalArgumentException("null event");
        }
        boolean held = false;
        for (PhysicalMemoryTypeFilter f : allFilters()) {
            held |= f.unregisterInsertionEvent(base, size, ae);
        }
        return held;
    }

    /* True when some filter held ae for removals from the range. */
    public static boolean unregisterRemovalEvent(long base, long size, AsyncEvent ae) {
        if (ae == null) {
            throw new IllegalArgumentException("null event");
        }
        boolean held = false;
        for (PhysicalMemoryTypeFilter f : allFilters()) {
            held |= f.unregisterRemovalEvent(base, size, ae);
        }
        return held;
    }

    private static void checkRange(long address, long size) {
        if (!MemoryArea.checkAccess(address, size)) {
            throw new IllegalArgumentException("not raw memory: " + Long.toHexString(address)
                    + ", " + size + " bytes");
        }
    }

    /*
     * Refuses types this system does not have: a type, an array of types, or null for any.
     * Answers whether the type asks for I/O space.
     */
    static boolean checkType(Object type) throws UnsupportedPhysicalMemoryException {
        if (type instanceof Object[]) {
            boolean ioPorts = false;
            for (Object t : (Object[]) type) {
                ioPorts |= checkType(t);
            }
            return ioPorts;
        }
        // x86-64 reaches unaligned memory too, and every range is mapped read-write.
        if (type != null && type != ALIGNED && type != SHARED && type != IO_PAGE
                && filterOf(type) == null) {
            throw new UnsupportedPhysicalMemoryException("unsupported memory type: " + type);
        }
        return type == IO_PAGE;
    }

    /* Whether every filter of the type holds [base, base + size). */
    private static boolean ofType(PhysicalMemoryTypeFilter[] typeFilters, long base, long size) {
        for (PhysicalMemoryTypeFilter f : typeFilters) {
            if (!f.contains(base, size)) {
                return false;
            }
        }
        return true;
    }

    /*
     * The start of the first size bytes of the type inside one range: a range's start, or where
     * the type's first filter finds such memory in it.
     */
    static long find(Object type, long size) throws SizeOutOfBoundsException {
        PhysicalMemoryTypeFilter[] typeFilters = filtersOf(type);
        int count = rangeCount0();
        for (int i = 0; i < count; i++) {
            long start = rangeStart0(i);
            if (rangeSize0(i) < size) {
                continue;
            }
            long at = typeFilters.length == 0 ? start : typeFilters[0].find(start, size);
            if (at >= 0 && MemoryArea.checkAccess(at, size) && ofType(typeFilters, at, size)) {
                return at;
            }
        }
        throw new SizeOutOfBoundsException(count == 0 ? "no raw memory ranges"
                : "no raw memory range holds " + size + " bytes of type " + type);
    }

    /*
     * Throws unless [base, base + size) lies inside one range and is memory of the type; the
     * type's filters then ready it.
     */
    static void checkInside(Object type, long base, long size)
            throws OffsetOutOfBoundsException, SizeOutOfBoundsException,
            MemoryTypeConflictException {
        if (base < 0 || size < 0) {
            throw new IllegalArgumentException("negative base or size");
        }
        if (!MemoryArea.checkAccess(base, 1)) {
            throw new OffsetOutOfBoundsException("not raw memory: 0x" + Long.toHexString(base));
        }
        if (!MemoryArea.checkAccess(base, size)) {
            throw new SizeOutOfBoundsException("beyond its raw memory range: 0x"
                    + Long.toHexString(base) + ", " + size + " bytes");
        }
        PhysicalMemoryTypeFilter[] typeFilters = filtersOf(type);
        if (!ofType(typeFilters, base, size)) {
            throw new MemoryTypeConflictException("not memory of type " + type + ": 0x"
                    + Long.toHexString(base) + ", " + size + " bytes");
        }
        for (PhysicalMemoryTypeFilter f : typeFilters) {
            f.initialize(base, base, size);
        }
    }
}
